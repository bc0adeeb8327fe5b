"""Runs a headless office suite of the build machine as an independent
reader of the workbook templates: a private profile with VBA loading and
execution enabled, driven over a UNO pipe."""

import os
import shutil
import subprocess
import tempfile
import time
import uuid

PROFILE_SETTINGS = '''<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry"
 xmlns:xs="http://www.w3.org/2001/XMLSchema"
 xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="DisableMacrosExecution" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Filter/Import/VBA"><prop oor:name="Load" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Filter/Import/VBA"><prop oor:name="Executable" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Filter/Import/VBA"><prop oor:name="Save" oor:op="fuse"><value>true</value></prop></item>
</oor:items>
'''


def office_binary():
    return shutil.which('soffice')


def import_uno():
    """The uno module, or None when the office suite's Python bridge is not
    importable from this interpreter."""
    try:
        import uno  # noqa: F401
        return uno
    except ImportError:
        return None


class Office:
    """One headless office process with a fresh profile; use with 'with'."""

    def __init__(self):
        import uno
        self.uno = uno
        self.root = tempfile.mkdtemp(prefix='office-')
        profile = os.path.join(self.root, 'profile')
        os.makedirs(os.path.join(profile, 'user'))
        with open(os.path.join(profile, 'user', 'registrymodifications.xcu'), 'w') as f:
            f.write(PROFILE_SETTINGS)
        self.pipe = 'wbtest' + uuid.uuid4().hex[:12]
        env = dict(os.environ)
        self.process = subprocess.Popen(
            [office_binary(), '--headless', '--invisible', '--nologo', '--norestore',
             '--nodefault', '--nolockcheck',
             '-env:UserInstallation=' + uno.systemPathToFileUrl(profile),
             '--accept=pipe,name=%s;urp;StarOffice.ComponentContext' % self.pipe],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            'com.sun.star.bridge.UnoUrlResolver', local)
        deadline = time.time() + 60
        while True:
            try:
                self.context = resolver.resolve(
                    'uno:pipe,name=%s;urp;StarOffice.ComponentContext' % self.pipe)
                break
            except Exception:
                if time.time() > deadline or self.process.poll() is not None:
                    self.close()
                    raise RuntimeError('office process did not answer')
                time.sleep(0.3)
        self.desktop = self.context.ServiceManager.createInstanceWithContext(
            'com.sun.star.frame.Desktop', self.context)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        try:
            if getattr(self, 'desktop', None) is not None:
                self.desktop.terminate()
        except Exception:
            pass
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.root, ignore_errors=True)

    def _props(self, **values):
        from com.sun.star.beans import PropertyValue
        out = []
        for k, v in values.items():
            p = PropertyValue()
            p.Name, p.Value = k, v
            out.append(p)
        return tuple(out)

    def load(self, path, run_macros):
        """Opens a document; with run_macros its macros run without asking
        (as an operator who enabled them), otherwise never."""
        url = self.uno.systemPathToFileUrl(os.path.abspath(path))
        return self.desktop.loadComponentFromURL(
            url, '_blank', 0, self._props(Hidden=True, MacroExecutionMode=4 if run_macros else 0))

    def open_event(self, document):
        """Runs the workbook's open event as the office suite does on
        opening. Its save request is carried out here, by storing the
        document in its own format: the suite's own handling of that request
        needs a visible frame, which a headless process has not. Returns
        (whether a handler exists, the number of save requests)."""
        import uno
        import unohelper
        from com.sun.star.frame import XDispatch, XDispatchProviderInterceptor

        class SaveRequest(unohelper.Base, XDispatch):
            def __init__(self):
                self.count = 0

            def dispatch(self, url, args):
                self.count += 1
                document.store()

            def addStatusListener(self, listener, url):
                pass

            def removeStatusListener(self, listener, url):
                pass

        class Interceptor(unohelper.Base, XDispatchProviderInterceptor):
            def __init__(self, save):
                self.save, self.slave, self.master = save, None, None

            def queryDispatch(self, url, target, flags):
                if url.Complete == '.uno:Save':
                    return self.save
                return self.slave.queryDispatch(url, target, flags) if self.slave else None

            def queryDispatches(self, requests):
                return tuple(self.queryDispatch(r.FeatureURL, r.FrameName, r.SearchFlags)
                             for r in requests)

            def getSlaveDispatchProvider(self):
                return self.slave

            def setSlaveDispatchProvider(self, slave):
                self.slave = slave

            def getMasterDispatchProvider(self):
                return self.master

            def setMasterDispatchProvider(self, master):
                self.master = master

        save = SaveRequest()
        interceptor = Interceptor(save)
        frame = document.CurrentController.Frame
        frame.registerDispatchProviderInterceptor(interceptor)
        try:
            event = uno.getConstantByName('com.sun.star.script.vba.VBAEventId.WORKBOOK_OPEN')
            processor = self.context.ServiceManager.createInstanceWithArgumentsAndContext(
                'com.sun.star.script.vba.VBASpreadsheetEventProcessor', (document,),
                self.context)
            handled = processor.hasVbaEventHandler(event, ())
            if handled:
                processor.processVbaEvent(event, ())
        finally:
            frame.releaseDispatchProviderInterceptor(interceptor)
        return handled, save.count

    def module_texts(self, document):
        """The modules of the document's VBA library as the suite read them."""
        libraries = document.BasicLibraries
        libraries.loadLibrary('VBAProject')
        library = libraries.getByName('VBAProject')
        return {name: library.getByName(name) for name in library.ElementNames}

    def store_pdf(self, document, path):
        document.storeToURL(self.uno.systemPathToFileUrl(os.path.abspath(path)),
                            self._props(FilterName='calc_pdf_Export'))

"""Writes the folders that the program leaves beside a new workbook, in the
program's own formats (UTF-8 without byte-order mark, text mode lines ending
in CR LF), with the workbook template copied in: the report folder with
"FilePath.txt" and the management-number folder with "filePath2.txt"."""

import os
import shutil
import struct
import subprocess
import zlib

# The plant name holds a character beyond the basic plane (a surrogate pair in
# UTF-16); the monitor's name begins like a formula and must stay text.
CUSTOMER = ['株式会社テスト電力', '第一𠮷田太陽光発電所', '福島県郡山市1-2-3', '1500', '3000',
            'TS-300W', 'テストソーラー', '晴れ', '山田太郎', '=SUM(1,2)', '2019/4/1']
INSPECTOR = ['点検サービス株式会社', '東京都千代田区4-5-6', 'DR-100', 'SN-0001', '2018',
             'IR-640', 'CAM-42', '2017']
FLIGHT_TIMES = ['10:01:02', '10:01:30', '10:05:00', '10:12:48']
FLIGHT_POSITIONS = [(37.400001, 140.350001), (37.400123, 140.350456),
                    (37.401000, 140.351000), (37.402345, 140.352678)]
ADD_DATA = ['120', '3', '31.500000', '36.500000']
# (latitude, longitude, panel name, temperature, max, average, threshold, crops present)
HOTSPOTS = [
    (37.4011, 140.3512, 'A-1:東,2', 45.25, 48.5, 31.5, 36.5, ('IR', 'VB')),
    (37.4012, 140.3513, '', float('nan'), -9999.0, 31.0, -10000.0, ('IR', 'VB')),
    (37.4013, 140.3514, 'B-2', 39.75, 41.0, 30.25, 35.25, ('IR',)),
]
BLOCKS = 250


def write_text(path, lines):
    with open(path, 'w', encoding='utf-8', newline='\r\n') as f:
        for line in lines:
            f.write(line + '\n')


def write_png(path, width, height, pixel):
    """An RGB PNG whose pixel(x, y) gives (r, g, b)."""
    rows = b''.join(b'\0' + bytes(c for x in range(width) for c in pixel(x, y))
                    for y in range(height))

    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data
                + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF))

    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n')
        f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b'IDAT', zlib.compress(rows, 9)))
        f.write(chunk(b'IEND', b''))


def write_jpeg(path, width, height, pixel):
    """A JPEG through the build machine's picture converter (ImageMagick); a
    PNG of the same name when it is missing."""
    png = path + '.png'
    write_png(png, width, height, pixel)
    try:
        subprocess.run(['convert', png, 'jpeg:' + path], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.remove(png)
    except (OSError, subprocess.CalledProcessError):
        os.replace(png, path)


def thermal(x, y):
    """A warm spot on a cool plant, in false colours."""
    d = ((x - 32) ** 2 + (y - 24) ** 2) ** 0.5
    t = max(0.0, 1.0 - d / 30.0)
    return (int(60 + 195 * t), int(40 + 100 * t * t), int(160 * (1 - t)))


def visible(x, y):
    return (90, 110, 140) if (x // 8 + y // 6) % 2 else (160, 170, 180)


def flight_line(time, position):
    lat, lon = position
    return ('2019/04/01 %s.000000 -- Acc: 0 0 0, Gyr: 0 0 0, Mag: 0 0 0, iTOW: 0, '
            'Latitude: %f, Longitude: %f, Height: 50, gpsFixOk: 1, 3D-fix'
            % (time, lat, lon))


def detail_line(cache, n, spot):
    lat, lon, name, temp, top, ave, threshold, _ = spot
    return ('longitude:%f,latitude:%f,panelName:%s,temp:%f,fileNameIr:%s,fileNameVb:%s,'
            'maxTemp:%f,aveTemp:%f,Threshold:%f'
            % (lon, lat, name, temp, os.path.join(cache, 'HD%04dIR.jpg' % n),
               os.path.join(cache, 'HD%04dVB.jpg' % n), top, ave, threshold))


def report_folder(root, template, list_name='FilePath.txt'):
    """The report folder: root holds the workbook, the path list, the hotspot
    details and the additional data; the cache folder (its name holds a
    comma) the customer file, composites, flight data and crops; the program
    folder the inspector file. Returns the paths by role."""
    cache = os.path.join(root, 'data, 2019', 'cache')
    program = os.path.join(root, 'program')
    os.makedirs(cache)
    os.makedirs(program)
    p = {
        'workbook': os.path.join(root, 'Report.xlsm'),
        'list': os.path.join(root, list_name),
        'customer': os.path.join(cache, 'CustomerInfo.csv'),
        'inspector': os.path.join(program, 'MachineInfo.csv'),
        'visible': os.path.join(cache, 'visible.png'),
        'infrared': os.path.join(cache, 'infrared.png'),
        'flight': os.path.join(cache, 'FlightData.txt'),
        'details': os.path.join(root, 'Result_Report2_Data.txt'),
        'additional': os.path.join(root, 'AddDataInfo.csv'),
        'cache': cache,
    }
    shutil.copyfile(template, p['workbook'])
    write_text(p['customer'], CUSTOMER)
    write_text(p['inspector'], INSPECTOR)
    write_png(p['visible'], 96, 64, visible)
    write_png(p['infrared'], 96, 64, lambda x, y: thermal(x * 2 // 3, y * 3 // 4))
    write_text(p['flight'], [flight_line(t, pos)
                             for t, pos in zip(FLIGHT_TIMES, FLIGHT_POSITIONS)])
    write_text(p['details'], [detail_line(cache, n, s) for n, s in enumerate(HOTSPOTS)])
    for n, spot in enumerate(HOTSPOTS):
        if 'IR' in spot[7]:
            write_jpeg(os.path.join(cache, 'HD%04dIR.jpg' % n), 64, 51, thermal)
        if 'VB' in spot[7]:
            write_jpeg(os.path.join(cache, 'HD%04dVB.jpg' % n), 64, 51, visible)
    write_text(p['additional'], ADD_DATA)
    write_text(p['list'], [p[k] for k in ('customer', 'inspector', 'visible', 'infrared',
                                          'flight', 'details', 'additional')])
    return p


def block_name(i):
    return 'Block,%03d' % i if i % 10 == 3 else 'ブロック\u3000%03d' % i


def management_folder(root, template):
    """The management-number folder: workbook, "filePath2.txt", the count
    list under a temporary name, and the two composites with blocks in the
    cache folder."""
    cache = os.path.join(root, 'data', 'cache')
    os.makedirs(cache)
    p = {
        'workbook': os.path.join(root, 'Blocks.xlsm'),
        'list': os.path.join(root, 'filePath2.txt'),
        'infrared': os.path.join(cache, 'infrared2.png'),
        'visible': os.path.join(cache, 'visible2.png'),
        'counts': os.path.join(root, 'veltarion_count_1a2b.txt'),
    }
    shutil.copyfile(template, p['workbook'])
    write_png(p['infrared'], 120, 60, lambda x, y: thermal(x // 2, y))
    write_png(p['visible'], 120, 60, visible)
    write_text(p['counts'], ['%s,%d' % (block_name(i), i % 7) for i in range(BLOCKS)])
    write_text(p['list'], [p['infrared'], p['visible'], p['counts']])
    return p

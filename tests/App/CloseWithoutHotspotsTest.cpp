// Closing a folder whose hotspot file could not be read: its links and
// blocks were not loaded, so their files must come through the close as
// they were, unless the operator has changed links or blocks since.
#include <string>

#include "Globals.h"
#include "HotspotLinker.h"
#include "MainWindow.h"
#include "PanelData.h"
#include "ProgramFixture.h"
#include "ResultData.h"

namespace {

// Each round saves a folder with links and blocks, spoils its hotspot file while another folder is
// open, reopens it and saves again. The link and block files are then compared byte for byte with
// their first state. A last part does the same through the destruction of the main window instead
// of a direct save.
class CloseWithoutHotspots : public ProgramTest {
protected:
    std::wstring newFolder(const wchar_t* name) { return ProgramTest::newFolder(name, 3); }
    void open(const std::wstring& path) { openThroughWindow(path); }
    // Adds a named rectangle 10 wide and 5 high with its left edge at x, its corners listed in
    // order around it.
    static void addBlock(double x)
    {
        const Vector2D corners[4] = {{x, 0}, {x + 10, 0}, {x + 10, 5}, {x, 5}};
        int block = panelData->panelSettingAdd(corners);
        panelData->setPanelName(block, L"A\u30001");
    }
};

TEST_F(CloseWithoutHotspots, LinkAndBlockFilesSurviveUnlessChanged)
{
    enum class Loss { Removed, Unreadable };
    const struct {
        Loss loss;
        bool changeBlocks;
    } cases[] = {{Loss::Removed, false}, {Loss::Unreadable, false}, {Loss::Removed, true}};
    const std::wstring other = newFolder(L"other");
    for (const auto& c : cases) {
        // Gives each case its own number: 0 and 2 for the unchanged ones, 1 for the changed
        // blocks.
        SCOPED_TRACE(static_cast<int>(c.loss) * 2 + c.changeBlocks);
        const std::wstring path = newFolder(L"lost");
        open(path);
        result->addHotspot(0, 4, 4, Enabled);
        result->addHotspot(1, 6, 6, Enabled);
        // The link joins hotspot 0 of picture 0 to hotspot 0 of picture 1, so both must have been
        // added first.
        ASSERT_GE(hotspotLinker->add(0, 0, 1, 0), 0);
        addBlock(0);
        {
            BoxAnswerer boxes({});
            ASSERT_TRUE(window->saveAll());
        }
        // Taken while this folder is open; after the switch the result would name the other
        // folder's cache.
        const std::wstring cache = result->getCachePath();
        const std::wstring links = cache + L"\\Result_Hotspot_Link.txt";
        const std::wstring blocks = cache + L"\\Result_PanelInfo_Data.txt";
        const std::wstring hotspots = cache + L"\\Tavrelo_Hotspot.txt";
        const std::string linkBytes = readFileBytes(links);
        const std::string blockBytes = readFileBytes(blocks);
        ASSERT_FALSE(linkBytes.empty());
        ASSERT_FALSE(blockBytes.empty());

        // Leaving the folder first means that opening it again has to read the files anew.
        open(other);
        ASSERT_TRUE(DeleteFileW(hotspots.c_str()));
        if (c.loss == Loss::Unreadable) {
            // A directory under the file's name exists but cannot be read as a file. The real file
            // had to be deleted first, or the name would be taken.
            ASSERT_TRUE(CreateDirectoryW(hotspots.c_str(), nullptr));
        }
        open(path);
        // Confirms that nothing was loaded, so a plain save from memory would empty both files.
        EXPECT_EQ(hotspotLinker->linkCount(), 0);
        EXPECT_EQ(panelData->getPanelNameCountMax(), 0);
        if (c.changeBlocks)
            addBlock(20);
        {
            // The hotspot file in a folder's place cannot be written: one box.
            BoxAnswerer boxes({});
            window->saveAll();
        }
        // Holds in the changed case too: new blocks must not cause the links to be rewritten.
        EXPECT_EQ(readFileBytes(links), linkBytes);
        if (c.changeBlocks) {
            const std::string now = readFileBytes(blocks);
            EXPECT_NE(now, blockBytes);
            // The left edge of the block added after reopening.
            EXPECT_NE(now.find("20"), std::string::npos);
        } else {
            EXPECT_EQ(readFileBytes(blocks), blockBytes);
        }
        // Frees the name for the next round; where no directory was made it simply fails.
        RemoveDirectoryW(hotspots.c_str());
    }
    // The close itself saves the same way.
    const std::wstring path = newFolder(L"closed");
    open(path);
    addBlock(0);
    {
        BoxAnswerer boxes({});
        ASSERT_TRUE(window->saveAll());
    }
    // Copied now, because the files are still read after the window is gone.
    const std::wstring cache = result->getCachePath();
    const std::string blockBytes = readFileBytes(cache + L"\\Result_PanelInfo_Data.txt");
    open(other);
    ASSERT_TRUE(DeleteFileW((cache + L"\\Tavrelo_Hotspot.txt").c_str()));
    open(path);
    DestroyWindow(window->getHandle());
    pump(50);
    EXPECT_EQ(readFileBytes(cache + L"\\Result_PanelInfo_Data.txt"), blockBytes);
}

}  // namespace

// Leaving rotation and height: the unique hotspots follow pictures that
// moved, and a visit that changed nothing is no move.
#include <cmath>
#include <vector>

#include "ControlPanel.h"
#include "Globals.h"
#include "MainWindow.h"
#include "PicturePositions.h"
#include "ProgramFixture.h"
#include "ResultData.h"

namespace {

const int kHomeButton = 503;
const int kRotationButton = 403;

class PicturePositionsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        openFolder(3);
        enableStatusButtons();
        // Far from the frame's centre, so that a turn moves it.
        addUniqueHotspot(1, 2, 3);
    }
    // Where the unique hotspot stands against where its picture puts it now.
    double staleness()
    {
        const Vector2D kept = result->getAllHotspotPos(0);
        const Vector2D now = result->getHotspotInRealWorld(result->getAllHotspotNo(0));
        return std::hypot(kept.x - now.x, kept.y - now.y);
    }
};

TEST_F(PicturePositionsTest, AVisitWithoutChangesIsNoMove)
{
    // A direction and a height that the panel's degrees and zoom do not
    // give back to the last bit.
    result->setDirection(0, 0.3);
    result->setHeight(0, 31.3);
    const std::vector<double> before = picturePositions(*result);
    clickStatusButton(kRotationButton);
    clickStatusButton(kHomeButton);
    EXPECT_FALSE(positionsMoved(before, picturePositions(*result)));
}

TEST_F(PicturePositionsTest, LeavingRotationAfterATurnOfAllMovesTheUniqueHotspots)
{
    clickStatusButton(kRotationButton);
    window->getControlPanel()->setTurn(result->getDirection(0) * 180 / 3.14159265358979 + 10);
    {
        BoxAnswerer boxes({IDYES});
        window->SetTurnAll();
    }
    ASSERT_GT(staleness(), 0.1);
    clickStatusButton(kHomeButton);
    EXPECT_EQ(result->getAllHotspotCount(), 1);
    EXPECT_LT(staleness(), 1e-9);
}

TEST(PositionsMoved, ToleratesOnlyTheRoundTripOfThePanelValues)
{
    struct Case {
        std::vector<double> before, after;
        bool moved;
    } cases[] = {
        {{1, 2, 0.5, 40}, {1, 2, 0.5, 40}, false},
        {{1, 2, 0.5, 40}, {1, 2, 0.5, 40 * (1 + 1e-15)}, false},
        {{1, 2, 0.5, 40}, {1, 2, 0.5 + 1e-6, 40}, true},
        {{1, 2, 0.5, 40}, {1, 2, 0.5}, true},
        {{1, 2, 0.5, 40}, {1, 2, 0.5, NAN}, true},
        {{}, {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(positionsMoved(c.before, c.after), c.moved) << c.after.size();
}

}  // namespace

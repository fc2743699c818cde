// Typing plays the key click and the carriage-return sound through the real
// mixer, into SDL's disk driver.
#include "MainWindowFixture.h"
#include "SoundTestUtils.h"
#include "lib/DSMixer.h"
#include "sound/SoundPlayer.h"

namespace {
class TypingSoundTest : public MainWindowTest {
public:
    void SetUp() override {
        MainWindowTest::SetUp();
        InitSounds();
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        DoneSounds();
    }
    TDiskAudio Disk; // before the first play
};
} // namespace

TEST_F(TypingSoundTest, KeysAndEnterAreHeardOnlyWithSoundsOn) {
    ASSERT_TRUE(SoundsAvailable());
    TfrmMain& w = Start();
    ASSERT_TRUE(w.Settings().SoundsEnabled);
    const auto heard = [&] { return Disk.Played(0).size(); };
    // Waits until what was played stops growing; gives its size.
    const auto settled = [&] {
        for (;;) {
            const size_t before = heard();
            if (!WaitUntil([&] { return heard() != before; }, 400))
                return before;
        }
    };

    Type("a");
    ASSERT_TRUE(WaitUntil([&] { return heard() > 0; }, 5000));
    const size_t click = settled();
    Key(Qt::Key_Return);
    // The carriage return with its bell is far longer than a click.
    EXPECT_GT(settled() - click, 2 * click);

    const size_t before = heard();
    ChangeSettings([&](TSettings& s) { s.SoundsEnabled = false; });
    Type("quiet");
    Key(Qt::Key_Return);
    EXPECT_FALSE(WaitUntil([&] { return heard() != before; }, 500));
}

// The first key must not wait while the device opens: it opens once the
// window is on screen and the program idle, before any key, and only with
// sounds on.
TEST_F(TypingSoundTest, TheDeviceOpensWhenTheWindowIsFirstIdle) {
    ASSERT_TRUE(SoundsAvailable());
    ASSERT_FALSE(SoundMixerForTesting()->IsOpen());
    Start();
    EXPECT_TRUE(WaitUntil([] { return SoundMixerForTesting()->IsOpen(); }, 10000));
}

TEST_F(TypingSoundTest, WithSoundsOffTheDeviceStaysClosed) {
    WriteBytes(Folder.Path("dral.ini"), "[Misc]\nSoundsEnabled=0\n");
    TfrmMain& w = Start();
    ASSERT_FALSE(w.Settings().SoundsEnabled);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_FALSE(WaitUntil([] { return SoundMixerForTesting()->IsOpen(); }, 500));
}

// The audio player driven from real LuaJIT on the virtual clock: play counts
// and end functions, stops, delays against loads, the source pool, channel
// volumes, the preload and the restart, and the click sound on a press.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assetpkg/asset_handle.h"
#include "assetpkg/asset_package.h"
#include "engine/audio_source.h"
#include "engine/console.h"
#include "engine/process.h"
#include "engine/ui/controls.h"
#include "fixtures/temp_folder.h"
#include "fixtures/wav_file.h"
#include "kit_fixture.h"
#include "ui/audio_player.h"
#include "ui/click_audio.h"

namespace ZuFramework {
namespace {

// A 0.5-second clip lasts exactly two of these frames, which is what the frame counts in the tests
// are built on.
constexpr double kFrame = 0.25;  // exact in binary, so clip ends fall on frames

namespace fs = std::filesystem;

// The 0.5-second clips (and an Ogg file) of a content source that zu-content
// builds once into a package; each test loads from it.
const char* const kClips[] = {"Sfx/Hit", "Sfx/Coin", "Bgm/Main", ClickAudio::kClickBtn,
                              ClickAudio::kCloseBtn};

class AudioPlayerTest : public UIKit::testing::KitTest {
 protected:
  static void SetUpTestSuite() {
    s_root = std::make_unique<fixtures::TempFolder>();
    const fs::path source = s_root->path() / "source";
    fixtures::WriteFile(source / "lua/ZuMain/zu_main.lua", "function main() end\n");
    for (const char* clip : kClips)
      fixtures::WriteFile(source / "assets" / (std::string(clip) + ".wav"),
                          fixtures::WavFile({.frames = 4000}));
    // The length is given because the text holds a zero byte that would otherwise end it: 4 + 1 +
    // 1 + 6 = 12 bytes.
    fixtures::WriteFile(source / "assets/Bgm/Old.ogg", std::string("OggS\0\x02vorbis", 12));
    engine::ProcessResult built = engine::RunProcess(
        ZU_CONTENT_TOOL, {"build", source.string(), (s_root->path() / "content").string()}, {{}, 60.0});
    ASSERT_TRUE(built.started) << built.error;
    ASSERT_EQ(built.exitCode, 0);
  }
  static void TearDownTestSuite() { s_root.reset(); }

  // The package is pointed at the built content and initialized before a player exists to load
  // from it. In the script helpers, ends counts the calls of each named end function. The table
  // released has weak keys, so a tracked function stays in it only while something else, such as
  // the player, still holds it; liveFunctions collects garbage and counts what is left.
  void SetUp() override {
    KitTest::SetUp();
    assetpkg::AssetPackage::ResetForTests();
    assetpkg::AssetPackage::SetFolders(s_root->path() / "content/AssetPackage", download_.path());
    ASSERT_TRUE(assetpkg::AssetPackage::InitializeVersions()->succeeded());
    player_ = engine::GameObject::Create("Launch")->AddComponent<AudioPlayer>();
    Run(R"(
      P = ZuFramework.AudioPlayer.Instance
      ends = {}
      function ender(name) return function() ends[name] = (ends[name] or 0) + 1 end end
      released = setmetatable({}, { __mode = "k" })
      function tracked(fn) released[fn] = true; return fn end
      function liveFunctions() collectgarbage(); collectgarbage(); local n = 0; for _ in pairs(released) do n = n + 1 end; return n end
    )");
  }
  // The player is reset while the Lua state is still alive, because its requests can hold Lua
  // functions. The package goes last, after the scene whose sources used its clips.
  void TearDown() override {
    AudioPlayer::ResetForTests();
    KitTest::TearDown();
    assetpkg::AssetPackage::ResetForTests();
  }
  // Clips the package holds for the player (each load of a request or a preload holds one).
  static int Held() {
    int n = 0;
    for (const char* clip : kClips) n += assetpkg::HeldCount(std::string(clip) + ".wav", "AudioClip");
    return n;
  }

  // The call runs inside Eval's tostring, so the sound is requested once and its id comes back as
  // text. A result that is not a number makes stoi throw and fails the test.
  int Id(const std::string& call) { return std::stoi(Eval(call)); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Tick(kFrame);
  }
  // Every play of every source on the child, in order of the sources.
  int Plays() const {
    int n = 0;
    for (auto* s : player_->sourceHolder()->GetComponents<engine::AudioSource>()) n += s->plays().size();
    return n;
  }
  // Null when the request is gone, and also while it is active but has no source.
  engine::AudioSource* SourceOf(int id) const {
    const PlayingAudio* audio = AudioPlayer::Find(id);
    return audio ? audio->source.Get() : nullptr;
  }

  static inline std::unique_ptr<fixtures::TempFolder> s_root;
  fixtures::TempFolder download_;
  AudioPlayer* player_ = nullptr;
};

TEST_F(AudioPlayerTest, PlayCountsDecideThePlaysAndWhetherTheEndFunctionRuns) {
  struct Case {
    int loopTimes;
    int plays;     // after 4 seconds
    int ends;      // end function calls
    bool stillOn;  // still active after 4 seconds
  };
  // A clip takes 0.5 s, so 3 plays start at 0, 0.5 and 1 s and the end function runs once at 1.5
  // s. Any negative count loops without end: starts at 0, 0.5 and so on up to 4.0 s make 9 plays.
  // A count of 0 plays once like 1, but does not call the end function.
  const Case cases[] = {
      {0, 1, 0, false}, {1, 1, 1, false}, {3, 3, 1, false}, {-1, 9, 0, true}, {-7, 9, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.loopTimes);
    Run("ends = {}");
    // A pooled source keeps the plays of earlier cases, so only the difference belongs to this
    // one.
    const int before = Plays();
    const int id = Id("P:PlaySound('Sfx/Hit', " + std::to_string(c.loopTimes) + ", 0, 1, ender('x'))");
    ASSERT_GT(id, 0);
    Frames(17);  // the load's frame, then 4 s
    EXPECT_EQ(Plays() - before, c.plays);
    EXPECT_EQ(Eval("ends.x"), c.ends ? std::to_string(c.ends) : "nil");
    EXPECT_EQ(AudioPlayer::Find(id) != nullptr, c.stillOn);
    // Ends the endless cases; for the others the request is already gone and the call changes
    // nothing.
    player_->Stop(id);
    EXPECT_EQ(AudioPlayer::playingCount(), 0u);
  }
  EXPECT_EQ(Held(), 0);
}

// A function is kept only if it can still be called. Counts of 0 and -1 never call theirs, so
// these are let go during the request itself, while the count of 2 keeps its own until Stop.
TEST_F(AudioPlayerTest, EndFunctionsAreReleasedUncalledByStopAndAtOnceWhenNotKept) {
  const int counted = Id("P:PlaySound('Sfx/Hit', 2, 0, 1, tracked(ender('counted')))");
  Id("P:PlaySound('Sfx/Hit', 0, 0, 1, tracked(ender('once')))");
  Id("P:PlayMusic('Bgm/Main', -1, 0, 1, tracked(ender('endless')))");
  EXPECT_EQ(Eval("liveFunctions()"), "1");  // only the counted request keeps its function
  // The first frame loads and starts the clip and two more bring it to 0.5 s of its 1 s, so Stop
  // cuts it off halfway through its two plays.
  Frames(3);
  Run("P:Stop(" + std::to_string(counted) + ")");
  EXPECT_EQ(Eval("liveFunctions()"), "0");
  EXPECT_EQ(Eval("ends.counted"), "nil");
  Run("P:Stop(0) P:Stop(-3) P:Stop(99999)");  // nothing
}

// Both delays run from the request, not from the arrival of the clip. The load takes one frame of
// 0.25 s, so a delay of 0.1 s is already over when the clip comes, and one of 0.75 s has 0.5 s
// left.
TEST_F(AudioPlayerTest, TheDelayCountsFromTheRequestAndALateLoadStartsAtOnce) {
  const double asked = engine::Time::time();
  const int delayed = Id("P:PlaySound('Sfx/Hit', 1, 0.75, 1, nil)");
  const int overdue = Id("P:PlaySound('Sfx/Coin', 1, 0.1, 1, nil)");  // passed before its clip arrives
  Frames(1);
  ASSERT_NE(SourceOf(overdue), nullptr);
  ASSERT_EQ(SourceOf(overdue)->plays().size(), 1u);
  EXPECT_DOUBLE_EQ(SourceOf(overdue)->plays()[0].gameTime, asked + kFrame);
  ASSERT_NE(SourceOf(delayed), nullptr);
  // The waiting request already has its source; it just has not played yet.
  EXPECT_TRUE(SourceOf(delayed)->plays().empty());
  Frames(2);
  ASSERT_EQ(SourceOf(delayed)->plays().size(), 1u);
  // Counted from the arrival of the clip, the start would have been at 1.0 s instead.
  EXPECT_DOUBLE_EQ(SourceOf(delayed)->plays()[0].gameTime, asked + 0.75);
}

// Requests that are still loading count as playing and can be stopped by path. The path is
// compared with case, so 'sfx/hit' survives the stop and 4 - 2 = 2 requests remain.
TEST_F(AudioPlayerTest, StopByPathEndsExactMatchesIncludingLoadingOnes) {
  Id("P:PlaySound('Sfx/Hit', 1, 0, 1, nil)");
  Id("P:PlaySound('Sfx/Hit', -1, 0, 1, nil)");
  const int other = Id("P:PlaySound('Sfx/Coin', 1, 0, 1, nil)");
  const int cased = Id("P:PlaySound('sfx/hit', 1, 0, 1, nil)");
  Run("P:StopByPath('Sfx/Hit')");
  EXPECT_EQ(AudioPlayer::playingCount(), 2u);
  Frames(1);  // the stopped loads complete and do nothing
  EXPECT_NE(SourceOf(other), nullptr);
  EXPECT_EQ(AudioPlayer::Find(cased), nullptr);  // no such clip: stopped silently
  // Only the coin sound has a source: neither the stopped loads nor the failed one left any
  // behind.
  EXPECT_EQ(player_->sourceHolder()->GetComponents<engine::AudioSource>().size(), 1u);
}

TEST_F(AudioPlayerTest, AClipThatFailsToLoadIsStoppedSilently) {
  for (const char* path : {"Sfx/Missing", "Bgm/Old"}) {  // no such asset; an Ogg file
    SCOPED_TRACE(path);
    const int id = Id(std::string("P:PlaySound('") + path + "', 1, 0, 1, ender('missing'))");
    ASSERT_GT(id, 0);
    // Counted after the request, so that a line logged by the failing load would show as a
    // difference.
    const std::size_t lines = capture->lines().size();
    Frames(2);
    EXPECT_EQ(AudioPlayer::Find(id), nullptr);
    EXPECT_EQ(Eval("ends.missing"), "nil");
    EXPECT_EQ(capture->lines().size(), lines);
  }
  // A failed request leaves no source on the child and no asset held by the package.
  EXPECT_EQ(player_->sourceHolder()->GetComponents<engine::AudioSource>().size(), 0u);
  EXPECT_TRUE(assetpkg::HeldAssets().empty());
}

// A refused request returns 0, which is no valid id, and logs the reason. A nil path from Lua is
// treated like an empty one.
TEST_F(AudioPlayerTest, EmptyPathsAreRefused) {
  for (const char* call : {"P:PlaySound('', 1, 0, 1, nil)", "P:PlayMusic(nil, 1, 0, 1, nil)"}) {
    SCOPED_TRACE(call);
    EXPECT_EQ(Eval(call), "0");
    // Checked first because back() on an empty list is undefined.
    ASSERT_FALSE(capture->texts().empty());
    EXPECT_NE(capture->texts().back().find("Audio path cannot be empty."), std::string::npos);
  }
  EXPECT_EQ(AudioPlayer::playingCount(), 0u);
  // Gives a load, had one been started, the frame it needs to show up as held.
  Frames(1);
  EXPECT_TRUE(assetpkg::HeldAssets().empty());
}

TEST_F(AudioPlayerTest, TheNinthIdleSourceIsDestroyed) {
  // None of the nine can reuse an idle source, since all of them play at the same time.
  for (int i = 0; i < 9; ++i) Id("P:PlaySound('Sfx/Hit', 1, 0, 1, nil)");
  Frames(1);
  EXPECT_EQ(player_->sourceHolder()->GetComponents<engine::AudioSource>().size(), 9u);
  Frames(2);  // all end together
  EXPECT_EQ(AudioPlayer::playingCount(), 0u);
  // Nine sources come back at once and the pool takes eight, so one is destroyed. The pooled ones
  // stay on the child, disabled.
  EXPECT_EQ(player_->idleSourceCount(), AudioPlayer::SourcePoolSize);
  EXPECT_EQ(player_->sourceHolder()->GetComponents<engine::AudioSource>().size(), 8u);
  for (auto* s : player_->sourceHolder()->GetComponents<engine::AudioSource>()) EXPECT_FALSE(s->enabled());

  const int again = Id("P:PlaySound('Sfx/Hit', 1, 0, 1, nil)");  // reuses the oldest idle source
  Frames(1);
  // The front component is the one added first, so the pool hands out its sources in order of age,
  // leaving 8 - 1 = 7 idle.
  EXPECT_EQ(SourceOf(again), player_->sourceHolder()->GetComponents<engine::AudioSource>().front());
  EXPECT_EQ(player_->idleSourceCount(), 7u);
}

// The end function runs inside the player's pass over its requests, so it both adds a request and
// stops the current one during that pass. The global first is set by then, because the function
// runs frames after PlaySound has returned.
TEST_F(AudioPlayerTest, AnEndFunctionMayStartASoundAndItsOwnRequestIsStillStopped) {
  Run(R"(
    chained = 0
    first = P:PlaySound('Sfx/Hit', 1, 0, 1, function()
      chained = P:PlaySound('Sfx/Coin', 1, 0, 1, ender('second'))
      P:Stop(first)   -- stopping itself from inside changes nothing for the pass
    end)
  )");
  const int first = Id("first");
  Frames(3);
  const int second = Id("chained");
  EXPECT_GT(second, first);
  EXPECT_EQ(AudioPlayer::Find(first), nullptr);
  ASSERT_NE(AudioPlayer::Find(second), nullptr);
  // The first sound's source went back once, although its request was stopped both by the script
  // and by the pass. The second sound is still loading and has not taken it.
  EXPECT_EQ(player_->idleSourceCount(), 1u);
  // One frame to load the second clip and two to play it.
  Frames(3);
  EXPECT_EQ(Eval("ends.second"), "1");
  EXPECT_EQ(AudioPlayer::playingCount(), 0u);
}

// Both sounds end in the same frame, the failing one requested first. Its error must not keep the
// second end function from running or either source from going back to the pool.
TEST_F(AudioPlayerTest, AnErroringEndFunctionIsLoggedAndItsRequestStopped) {
  const int id = Id("P:PlaySound('Sfx/Hit', 1, 0, 1, function() error('end failed') end)");
  const int next = Id("P:PlaySound('Sfx/Coin', 1, 0, 1, ender('next'))");
  Frames(3);
  EXPECT_EQ(AudioPlayer::Find(id), nullptr);
  EXPECT_EQ(Eval("ends.next"), "1");  // the pass went on
  EXPECT_EQ(AudioPlayer::Find(next), nullptr);
  bool logged = false;
  // All lines are searched, since the error need not be the last one logged.
  for (const auto& text : capture->texts()) logged |= text.find("end failed") != std::string::npos;
  EXPECT_TRUE(logged);
  EXPECT_EQ(player_->idleSourceCount(), 2u);
}

// A start time of 0 is a real start time and must not be taken for a sound that has not started;
// otherwise it would start again or not end.
TEST_F(AudioPlayerTest, ASoundStartedAtGameTimeZeroEndsLikeAnyOther) {
  ASSERT_EQ(engine::Time::time(), 0);
  const int id = Id("P:PlaySound('Sfx/Hit', 1, 0, 1, ender('zero'))");
  // A frame of zero length completes the load without moving the clock.
  Tick(0);  // the first frame, at game time 0: the clip arrives and starts
  ASSERT_NE(SourceOf(id), nullptr);
  ASSERT_EQ(SourceOf(id)->plays().size(), 1u);
  EXPECT_EQ(SourceOf(id)->plays()[0].gameTime, 0);
  Frames(2);
  EXPECT_EQ(Eval("ends.zero"), "1");
  EXPECT_EQ(AudioPlayer::Find(id), nullptr);
  EXPECT_EQ(player_->idleSourceCount(), 1u);
  // One play in all: the sound was not started a second time.
  EXPECT_EQ(Plays(), 1);
}

// A starting sound gets channel volume times request volume: 0.5 * 0.5 = 0.25 for the sound and
// 0.8 * 0.5 = 0.4 for the music. Setting a channel later overwrites the volume of its playing
// sources and leaves the other channel alone.
TEST_F(AudioPlayerTest, ChannelVolumesSetPlayingSourcesAndScaleLaterStarts) {
  Run("P:SetSoundVolume(0.5) P:SetMusicVolume(0.8)");
  const int sound = Id("P:PlaySound('Sfx/Hit', -1, 0, 0.5, nil)");
  const int music = Id("P:PlayMusic('Bgm/Main', -1, 0, 0.5, nil)");
  Frames(1);
  EXPECT_FLOAT_EQ(SourceOf(sound)->volume(), 0.25f);
  EXPECT_FLOAT_EQ(SourceOf(music)->volume(), 0.4f);
  Run("P:SetSoundVolume(0.6)");
  EXPECT_FLOAT_EQ(SourceOf(sound)->volume(), 0.6f);  // the channel volume alone
  EXPECT_FLOAT_EQ(SourceOf(music)->volume(), 0.4f);
  // Two frames are one clip length, so the sound has begun its next loop by now.
  Frames(2);  // a loop does not set the volume again
  EXPECT_FLOAT_EQ(SourceOf(sound)->volume(), 0.6f);
  const int later = Id("P:PlaySound('Sfx/Coin', 1, 0, 0.5, nil)");
  Frames(1);
  // A later start uses the new channel volume: 0.6 * 0.5 = 0.3.
  EXPECT_FLOAT_EQ(SourceOf(later)->volume(), 0.3f);
  Run("P:SetMusicVolume(1)");
  EXPECT_FLOAT_EQ(SourceOf(music)->volume(), 1.0f);
  EXPECT_FLOAT_EQ(SourceOf(sound)->volume(), 0.6f);
}

TEST_F(AudioPlayerTest, RestartStopsEverythingAndReleasesThePreloadButKeepsIdsAndVolumes) {
  Run("P:SetSoundVolume(0.5) P:PreloadAudio('Bgm/Main') P:PreloadAudio('Sfx/Coin')");
  const int before = Id("P:PlaySound('Sfx/Hit', -1, 0, 1, tracked(ender('r')))");
  Frames(1);
  // Sfx/Coin is not held: the second preload, asked for while the first was under way, loaded
  // nothing.
  EXPECT_EQ(assetpkg::HeldAssets(),
            (std::vector<std::string>{"AudioClip:Bgm/Main.wav", "AudioClip:Sfx/Hit.wav"}));
  bool completed = false;
  for (const auto& text : capture->texts())
    completed |= text.find("Audio preload completed.") != std::string::npos;
  EXPECT_TRUE(completed);
  player_->Restart();
  EXPECT_EQ(AudioPlayer::playingCount(), 0u);
  EXPECT_FALSE(player_->holdsPreloadAsset());
  EXPECT_EQ(Held(), 0);
  EXPECT_EQ(Eval("liveFunctions()"), "0");
  EXPECT_EQ(Eval("ends.r"), "nil");
  // Ids go on counting after a restart, so an id kept from before it cannot name a new request.
  EXPECT_GT(Id("P:PlaySound('Sfx/Hit', 1, 0, 1, nil)"), before);
  EXPECT_FLOAT_EQ(AudioPlayer::SoundVolume, 0.5f);
  Run("P:PreloadAudio('Sfx/Coin')");  // after the restart a preload loads again
  Frames(1);
  EXPECT_EQ(assetpkg::HeldCount("Sfx/Coin.wav", "AudioClip"), 1);
}

TEST_F(AudioPlayerTest, TraceLinesFollowARequestWhenSwitchedOn) {
  AudioPlayer::AUDIO_PLAYER_DEBUG_LOG = true;
  engine::ConsoleCapture console(false);
  const int id = Id("P:PlaySound('Sfx/Hit', 2, 0.5, 1, nil)");
  Frames(7);
  const std::string n = "[" + std::to_string(id) + "] ";
  std::vector<std::string> lines;
  for (const auto& line : console.lines()) lines.push_back(line.message);
  EXPECT_EQ(lines, (std::vector<std::string>{n + "Delay start", n + "Start playing sound -> Sfx/Hit",
                                             n + "Start loop 1", n + "Finished", n + "Stop"}));
}

TEST_F(AudioPlayerTest, ClickAudioPlaysOnAPressUnlessItsButtonIsNotInteractable) {
  auto* live = scene->Add<ui::Button>(scene->ImageAt("Ok", {100, 100, 200, 100})->gameObject());
  live->gameObject()->AddComponent<ClickAudio>()->audioName = ClickAudio::kClickBtn;
  auto* dead = scene->Add<ui::Button>(scene->ImageAt("Off", {100, 400, 200, 100})->gameObject());
  dead->gameObject()->AddComponent<ClickAudio>()->audioName = ClickAudio::kCloseBtn;
  dead->SetInteractable(false);
  // The first tap lies inside the live button, which spans 100 to 300 by 100 to 200, and the
  // second inside the one that is not interactable.
  scene->Tap({150, 150});
  scene->Tap({150, 450});
  Frames(1);
  ASSERT_EQ(Plays(), 1);
  // With a single play there is a single source, so the first component found is the one that
  // played.
  const engine::AudioSource* played = player_->sourceHolder()->GetComponent<engine::AudioSource>();
  EXPECT_EQ(played->clip()->name(), std::string(ClickAudio::kClickBtn) + ".wav");
  EXPECT_FLOAT_EQ(played->plays()[0].volume, 1);

  // Added from the scripts it has no clip and plays nothing; removed again it is gone.
  engine::GameObject* bubble = scene->ImageAt("Bubble", {100, 700, 200, 100})->gameObject();
  Expose("bubble", bubble);
  EXPECT_EQ(Run("ZuFramework.Utility.DealClickAudio(bubble, true) ZuFramework.Utility.DealClickAudio(bubble, "
                "true)"),
            "");
  // Asking for the click sound twice still leaves only one component.
  EXPECT_EQ(bubble->GetComponents<ClickAudio>().size(), 1u);
  // The count is compared before and after the tap, because the earlier click sound may still be
  // active.
  const std::size_t playing = AudioPlayer::playingCount();
  scene->Tap({150, 750});
  EXPECT_EQ(AudioPlayer::playingCount(), playing);
  EXPECT_EQ(Run("ZuFramework.Utility.DealClickAudio(bubble, false)"), "");
  Frames(1);
  EXPECT_EQ(bubble->GetComponent<ClickAudio>(), nullptr);
}

}  // namespace
}  // namespace ZuFramework

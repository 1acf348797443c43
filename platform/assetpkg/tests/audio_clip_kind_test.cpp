// The audio-clip kind of the typed loads: PCM WAV assets load as clips of
// their length; the other audio formats and damaged files fail with the
// reason, and other paths are not of the kind.
#include "assetpkg/audio_clip_kind.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "assetpkg/content_hash.h"
#include "engine/engine.h"
#include "fixtures/temp_folder.h"
#include "fixtures/wav_file.h"
#include "package_writer.h"

namespace assetpkg {
namespace {

class AudioClipKindTest : public testing::Test {
 protected:
  void SetUp() override {
    AssetPackage::ResetForTests();
    AssetPackage::SetFolders(builtIn_.path(), download_.path());
    const Files files = {
        {"Sfx/Hit.wav", fixtures::WavFile({.rate = 8000, .frames = 4000})},
        {"Bgm/Theme.ogg", std::string("OggS\0\x02vorbis", 12)},
        {"Sfx/Old.mp3", "ID3\x04 tagged mp3"},
        {"Sfx/Broken.wav", "this is text"},
        {"Sfx/readme.txt", "notes"},
    };
    WritePackage(builtIn_.path(), {{"assets", files}});
    ASSERT_TRUE(AssetPackage::InitializeVersions()->succeeded());
  }
  void TearDown() override { AssetPackage::ResetForTests(); }

  fixtures::TempFolder persistent_;
  engine::Engine engine_{engine::EngineOptions().WithPersistentDataPath(persistent_.path())};
  fixtures::TempFolder builtIn_;
  fixtures::TempFolder download_;
};

TEST_F(AudioClipKindTest, WavAssetsLoadAsClipsAndOtherAudioFailsWithTheReason) {
  struct Case {
    std::string path;
    float length;  // negative: the load fails
    std::string errorPart;
  };
  const Case cases[] = {
      {"Sfx/Hit.wav", 0.5f, ""},
      {"Bgm/Theme.ogg", -1, "an Ogg Vorbis file; only PCM WAV files are supported"},
      {"Sfx/Old.mp3", -1, "an MP3 file"},
      {"Sfx/Broken.wav", -1, "not a WAV file"},
      {"Sfx/readme.txt", -1, "not of the kind AudioClip"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    int completions = 0;
    std::shared_ptr<engine::AudioClip> clip;
    auto handle = LoadAssetAsync<engine::AudioClip>(c.path, [&](AssetHandle<engine::AudioClip>& h) {
      ++completions;
      clip = h.asset();
    });
    ASSERT_TRUE(engine_.TickUntil([&] { return handle->isDone(); }, 5));
    EXPECT_EQ(completions, 1);
    if (c.length >= 0) {
      ASSERT_NE(clip, nullptr) << handle->error();
      EXPECT_FLOAT_EQ(clip->length(), c.length);
      EXPECT_EQ(clip->name(), c.path);
      EXPECT_EQ(HeldCount(c.path, "AudioClip"), 1);
      Release(handle);
      EXPECT_EQ(HeldCount(c.path, "AudioClip"), 0);
    } else {
      EXPECT_EQ(clip, nullptr);
      EXPECT_NE(handle->error().find(c.errorPart), std::string::npos) << handle->error();
    }
  }
}

}  // namespace
}  // namespace assetpkg

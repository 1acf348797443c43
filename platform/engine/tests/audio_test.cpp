// Audio clips read from WAV bytes, and audio sources playing them on the
// virtual game clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/audio_clip.h"
#include "engine/audio_source.h"
#include "engine/console.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "fixtures/wav_file.h"

namespace engine {
namespace {

using fixtures::WavSpec;

std::string Wav(const WavSpec& s) {
  return fixtures::WavFile(s);
}

TEST(AudioClipTest, LengthIsFramesOverRate) {
  struct Case {
    const char* what;
    WavSpec spec;
    float seconds;
    int channels;
  };
  const Case cases[] = {
      {"mono 16-bit", {1, 1, 8000, 16, 4000}, 0.5f, 1},
      {"stereo 16-bit", {1, 2, 44100, 16, 22050}, 0.5f, 2},
      {"mono 8-bit", {1, 1, 11025, 8, 11025}, 1.0f, 1},
      {"float samples", {3, 1, 48000, 32, 12000}, 0.25f, 1},
      {"chunk before the data, padded", {1, 1, 8000, 16, 8000, true}, 1.0f, 1},
      {"no frames", {1, 1, 8000, 16, 0}, 0.0f, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    auto clip = ReadAudioClip(Wav(c.spec), "Click", &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->name(), "Click");
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->frequency(), c.spec.rate);
    EXPECT_EQ(clip->samples(), c.spec.frames);
    EXPECT_FLOAT_EQ(clip->length(), c.seconds);
  }
}

TEST(AudioClipTest, OtherFormatsAndDamagedFilesAreRefusedWithTheReason) {
  std::string truncated = Wav({});
  truncated.resize(truncated.size() - 10);
  std::string adpcm = Wav({2, 1, 8000, 4, 100});
  std::string badBlock = Wav({});
  badBlock[32] = 3;  // block align 3 for 16-bit mono
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"ogg", "OggS\0\x02 some vorbis", "an Ogg Vorbis file"},
      {"mp3 with a tag", "ID3\x04 tagged", "an MP3 file"},
      {"mp3 frame", "\xFF\xFB\x90\x64 frame", "an MP3 file"},
      {"text", "hello, this is no sound at all", "not a WAV file"},
      {"empty", "", "not a WAV file"},
      {"truncated data", truncated, "\"data\" chunk is truncated"},
      {"compressed samples", adpcm, "neither PCM nor float"},
      {"inconsistent block", badBlock, "inconsistent"},
      {"no data chunk", Wav({}).substr(0, 36), "no data chunk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_EQ(ReadAudioClip(c.bytes, "Bgm", &error), nullptr);
    EXPECT_NE(error.find("\"Bgm\""), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

class AudioSourceTest : public testing::Test {
 protected:
  Engine engine_{EngineOptions().WithVirtualClock(true).WithFps(10)};
  std::shared_ptr<const AudioClip> clip_ = ReadAudioClip(Wav({1, 1, 8000, 16, 4000}), "Half");
  AudioSource* source_ = GameObject::Create("Speaker")->AddComponent<AudioSource>();
};

TEST_F(AudioSourceTest, PlaysForTheClipLengthOfGameTimeAndRecordsEachPlay) {
  source_->SetClip(clip_);
  source_->SetVolume(0.25f);
  engine_.Tick();
  source_->Play();
  const double started = Time::time();
  engine_.Tick(0.3);
  EXPECT_TRUE(source_->isPlaying());
  EXPECT_NEAR(source_->time(), 0.3, 1e-9);
  engine_.Tick(0.2);
  EXPECT_FALSE(source_->isPlaying());
  EXPECT_EQ(source_->time(), 0);

  source_->SetVolume(2);  // clamped
  source_->Play();
  ASSERT_EQ(source_->plays().size(), 2u);
  EXPECT_DOUBLE_EQ(source_->plays()[0].gameTime, started);
  EXPECT_FLOAT_EQ(source_->plays()[0].volume, 0.25f);
  EXPECT_DOUBLE_EQ(source_->plays()[1].gameTime, started + 0.5);
  EXPECT_FLOAT_EQ(source_->plays()[1].volume, 1);
}

TEST_F(AudioSourceTest, LoopingPlaysOnUntilStoppedOrDisabled) {
  source_->SetClip(clip_);
  source_->SetLoop(true);
  source_->Play();
  engine_.Tick(1.2);
  EXPECT_TRUE(source_->isPlaying());
  EXPECT_NEAR(source_->time(), 0.2, 1e-6);
  source_->Stop();
  EXPECT_FALSE(source_->isPlaying());

  source_->Play();
  source_->SetEnabled(false);
  EXPECT_FALSE(source_->isPlaying());
  EXPECT_EQ(source_->plays().size(), 2u);
}

TEST_F(AudioSourceTest, ADisabledSourceOrOneWithoutAClipDoesNotPlay) {
  ConsoleCapture capture(false);
  source_->Play();
  source_->SetClip(clip_);
  source_->SetEnabled(false);
  source_->Play();
  EXPECT_FALSE(source_->isPlaying());
  EXPECT_TRUE(source_->plays().empty());
  ASSERT_EQ(capture.lines().size(), 2u);
  EXPECT_NE(capture.lines()[0].message.find("has no clip"), std::string::npos);
  EXPECT_NE(capture.lines()[1].message.find("disabled"), std::string::npos);
}

}  // namespace
}  // namespace engine

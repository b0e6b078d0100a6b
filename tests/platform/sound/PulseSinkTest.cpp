// SPDX-License-Identifier: GPL-3.0-or-later
// The Pulse sink against a real sound server: each test starts its own
// PulseAudio with a null sink on a private socket and reads back, as the
// desktop's sound settings do, what the player's stream says it is.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pulse/pulseaudio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Mapped.h"
#include "platform/mixer/Mixer.h"
#include "platform/sound/AlsaSink.h"
#include "platform/sound/Feed.h"
#include "platform/sound/Gain.h"
#include "platform/sound/Output.h"
#include "platform/sound/Pcm.h"
#include "platform/sound/PulseModule.h"
#include "platform/sound/PulseSink.h"
#include "platform/sound/Tap.h"
#include "platform/time/VirtualScheduler.h"

// Every change of this test program's environment passes through here (the
// code under test is linked into it), so a test can tell that none was made.
namespace {
std::atomic<int> g_environment_changes{0};

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}
}  // namespace

extern "C" int setenv(const char* name, const char* value, int overwrite) noexcept {
  ++g_environment_changes;
  static const auto real = Real<int (*)(const char*, const char*, int)>("setenv");
  return real(name, value, overwrite);
}

extern "C" int unsetenv(const char* name) noexcept {
  ++g_environment_changes;
  static const auto real = Real<int (*)(const char*)>("unsetenv");
  return real(name);
}

extern "C" int putenv(char* text) noexcept {
  ++g_environment_changes;
  static const auto real = Real<int (*)(char*)>("putenv");
  return real(text);
}

namespace sound {
namespace {

using Props = std::map<std::string, std::string>;
using Clock = std::chrono::steady_clock;

const StreamIdentity kPlayer{"Quorvane CD Player", "org.quorvane.cdplayer",
                             "org.quorvane.cdplayer"};

// Gives `allowed` frames of a steady tone, then ends (or runs for ever).
class Tone final : public Feed {
 public:
  explicit Tone(std::uint64_t allowed = ~0ull) : allowed_(allowed) {}
  Pulled Pull(std::int16_t* out, std::size_t frames, timing::Duration) override {
    const std::size_t n = std::min<std::uint64_t>(frames, allowed_ - given);
    for (std::size_t i = 0; i < 2 * n; ++i)
      out[i] = std::int16_t(i % 2 ? 2000 : -2000);
    given += n;
    ++pulls;
    return {n, given == allowed_ && n < frames};
  }
  std::atomic<std::uint64_t> given{0};
  std::atomic<int> pulls{0};

 private:
  const std::uint64_t allowed_;
};

class Listener final : public Tap {
 public:
  void Heard(const std::int16_t*, std::size_t frames) override { total += frames; }
  std::atomic<std::uint64_t> total{0};
};

// Polls a condition on something outside the process (the server, the
// writer thread); the bound only guards against a hang.
template <class F>
bool Eventually(F done) {
  const auto give_up = Clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (Clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class PulseServer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v pulseaudio >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "pulseaudio is not installed (Debian package pulseaudio)";
    dir_ = std::filesystem::temp_directory_path() / ("qv-pulse-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    socket_ = (dir_ / "native").string();
    // The server and this process keep their cookies and state in the scratch
    // folder, not in the user's home.
    ::setenv("HOME", dir_.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    StartServer();
    ::setenv("PULSE_SERVER", ("unix:" + socket_).c_str(), 1);
  }

  void StartServer() {
    server_ = ::fork();
    ASSERT_GE(server_, 0);
    if (server_ == 0) {
      const std::string log = (dir_ / "server.log").string();
      if (!std::freopen(log.c_str(), "w", stderr)) std::_Exit(126);
      const std::string native = "module-native-protocol-unix auth-anonymous=1 socket=" + socket_;
      ::execlp("pulseaudio", "pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1",
               "--use-pid-file=no", "--disable-shm=yes", "--log-target=stderr", "-L",
               "module-null-sink sink_name=qv_null", "-L", native.c_str(), nullptr);
      std::_Exit(127);
    }
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(socket_); }))
        << "the server did not start";
  }

  void KillServer() {
    ::kill(server_, SIGKILL);
    ::waitpid(server_, nullptr, 0);
    server_ = -1;
    std::filesystem::remove(socket_);
  }

  void TearDown() override {
    if (server_ > 0) {
      ::kill(server_, SIGTERM);
      ::waitpid(server_, nullptr, 0);
    }
    ::unsetenv("PULSE_SERVER");
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // The properties of every playback stream the server has, as the sound
  // settings read them.
  std::vector<Props> Streams() {
    std::vector<Props> out;
    Ask([&](pa_context* c) {
      return pa_context_get_sink_input_info_list(
          c,
          [](pa_context*, const pa_sink_input_info* info, int eol, void* all) {
            if (eol || !info) return;
            Props p;
            void* state = nullptr;
            while (const char* key = pa_proplist_iterate(info->proplist, &state))
              p[key] = pa_proplist_gets(info->proplist, key) ? pa_proplist_gets(info->proplist, key)
                                                             : "";
            static_cast<std::vector<Props>*>(all)->push_back(p);
          },
          &out);
    });
    return out;
  }

  // The names of the server's clients.
  std::vector<std::string> Clients() {
    std::vector<std::string> out;
    Ask([&](pa_context* c) {
      return pa_context_get_client_info_list(
          c,
          [](pa_context*, const pa_client_info* info, int eol, void* all) {
            if (!eol && info) static_cast<std::vector<std::string>*>(all)->push_back(info->name);
          },
          &out);
    });
    return out;
  }

  // The null sink's volume per channel, as the server has it.
  std::vector<std::uint32_t> SinkVolume() {
    std::vector<std::uint32_t> out;
    Ask([&](pa_context* c) {
      return pa_context_get_sink_info_by_name(
          c, "qv_null",
          [](pa_context*, const pa_sink_info* info, int eol, void* all) {
            if (eol || !info) return;
            for (int i = 0; i < info->volume.channels; ++i)
              static_cast<std::vector<std::uint32_t>*>(all)->push_back(info->volume.values[i]);
          },
          &out);
    });
    return out;
  }

  // Runs one request on a connection of the test's own and waits for it.
  template <class Request>
  void Ask(Request request) {
    pa_mainloop* loop = pa_mainloop_new();
    pa_context* c = pa_context_new(pa_mainloop_get_api(loop), "qv-test");
    pa_context_connect(c, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
    while (pa_context_get_state(c) != PA_CONTEXT_READY &&
           PA_CONTEXT_IS_GOOD(pa_context_get_state(c)))
      pa_mainloop_iterate(loop, 1, nullptr);
    if (pa_context_get_state(c) == PA_CONTEXT_READY) {
      pa_operation* op = request(c);
      while (op && pa_operation_get_state(op) == PA_OPERATION_RUNNING)
        pa_mainloop_iterate(loop, 1, nullptr);
      if (op) pa_operation_unref(op);
    }
    pa_context_disconnect(c);
    pa_context_unref(c);
    pa_mainloop_free(loop);
  }

  // The one stream's property `key`, or "" while there is not exactly one.
  std::string StreamProperty(const std::string& key) {
    const std::vector<Props> all = Streams();
    if (all.size() != 1) return "";
    const auto it = all[0].find(key);
    return it == all[0].end() ? "" : it->second;
  }

  std::filesystem::path dir_;
  std::string socket_;
  pid_t server_ = -1;
};

// The program's sink reaches the server through the sound-server module.
TEST_F(PulseServer, TheProgramsSinkIsAStreamThroughTheModule) {
  std::string why;
  auto sink = OpenDesktopSink(kPlayer, &why);
  ASSERT_NE(sink, nullptr) << why;
  EXPECT_TRUE(sink->Name().starts_with("PulseAudio ")) << sink->Name();
  EXPECT_TRUE(modules::testing::Mapped(std::string(" ") + QV_TEST_MODULE_DIR + "/pulse.so"));
  EXPECT_TRUE(
      Eventually([&] { return StreamProperty("application.name") == kPlayer.application; }));
}

TEST_F(PulseServer, TheStreamIsTheNamedPlayerInTheMusicRoleAndFollowsTheTrack) {
  std::string why;
  auto sink = OpenPulseSink(kPlayer, "Track 1", &why);
  ASSERT_NE(sink, nullptr) << why;
  EXPECT_EQ(sink->Name(), "PulseAudio unix:" + socket_);
  Tone tone;
  sink->Start(tone, nullptr);
  ASSERT_TRUE(Eventually([&] { return StreamProperty("media.name") == "Track 1"; }));
  const Props p = Streams().at(0);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"application.name", "Quorvane CD Player"},
      {"application.id", "org.quorvane.cdplayer"},
      {"application.icon_name", "org.quorvane.cdplayer"},
      {"media.role", "music"},
      {"media.name", "Track 1"},
  };
  for (const auto& [key, value] : expected) {
    ASSERT_TRUE(p.count(key)) << key;
    EXPECT_EQ(p.at(key), value) << key;
  }
  // Each track renames the stream while it plays on.
  sink->SetMediaName("Opening");
  EXPECT_TRUE(Eventually([&] { return StreamProperty("media.name") == "Opening"; }));
  sink->SetMediaName("Second song, \"quoted\"");
  EXPECT_TRUE(
      Eventually([&] { return StreamProperty("media.name") == "Second song, \"quoted\""; }));
  EXPECT_EQ(sink->State(), SinkState::kPlaying);
  sink->Stop();
}

TEST_F(PulseServer, PlaysEveryFrameThenDrainsWithLessThan200MsQueued) {
  std::string why;
  auto sink = OpenPulseSink(kPlayer, "Track 1", &why);
  ASSERT_NE(sink, nullptr) << why;
  constexpr std::uint64_t kFrames = 44100;  // a second
  Tone tone(kFrames);
  Listener heard;
  sink->Start(tone, &heard);
  std::uint64_t most_queued = 0;
  std::uint64_t last_played = 0;
  bool went_back = false;
  ASSERT_TRUE(Eventually([&] {
    most_queued = std::max(most_queued, sink->Queued());
    const std::uint64_t played = sink->Played();
    went_back = went_back || played < last_played;
    last_played = played;
    return sink->State() == SinkState::kDrained;
  }));
  EXPECT_EQ(sink->Played(), kFrames);
  EXPECT_EQ(heard.total, kFrames);
  EXPECT_EQ(sink->Queued(), 0u);
  EXPECT_FALSE(went_back) << "the played count must only grow";
  EXPECT_GT(most_queued, 0u) << "the sink never told how much the server held";
  EXPECT_LT(most_queued, std::uint64_t(kSampleRate) / 5) << "more than 200 ms ahead of the speaker";
  EXPECT_EQ(sink->Underruns(), 0u);
}

// The feed never ends, so a Stop that waited for it would never return (the
// test's own timeout); one that let the server play out what it holds would
// leave the played count at what was pulled.
TEST_F(PulseServer, StopDropsWhatTheServerHoldsAndTheSinkStartsAgain) {
  std::string why;
  auto sink = OpenPulseSink(kPlayer, "Track 1", &why);
  ASSERT_NE(sink, nullptr) << why;
  Tone endless;
  sink->Start(endless, nullptr);
  ASSERT_TRUE(Eventually([&] { return sink->Played() > 4410 && sink->Queued() > 0; }));
  sink->Stop();
  EXPECT_EQ(sink->State(), SinkState::kIdle);
  EXPECT_LT(sink->Played(), endless.given.load()) << "what the server held was played out";
  const int pulls = endless.pulls;

  Tone again(4410);
  sink->Start(again, nullptr);
  ASSERT_TRUE(Eventually([&] { return sink->State() == SinkState::kDrained; }));
  EXPECT_EQ(sink->Played(), 4410u) << "counts start again with each start";
  // All the while the next feed played, nothing pulled the stopped one.
  EXPECT_EQ(endless.pulls, pulls) << "the feed was pulled after Stop";
}

TEST_F(PulseServer, AServerThatGoesAwayFailsThePlay) {
  std::string why;
  auto sink = OpenPulseSink(kPlayer, "Track 1", &why);
  ASSERT_NE(sink, nullptr) << why;
  Tone endless;
  sink->Start(endless, nullptr);
  ASSERT_TRUE(Eventually([&] { return sink->Played() > 0; }));
  ::kill(server_, SIGKILL);
  ::waitpid(server_, nullptr, 0);
  server_ = -1;
  EXPECT_TRUE(Eventually([&] { return sink->State() == SinkState::kFailed; }));
  sink->Stop();
}

TEST_F(PulseServer, TheOutputNamesEachSinkItOpensAfterTheTrack) {
  timing::VirtualScheduler clock;
  Output out(clock,
             [](std::string* why) { return OpenPulseSink(kPlayer, kPlayer.application, why); });
  out.SetMediaName("Track 3");
  Tone tone;
  out.Start(tone);
  EXPECT_TRUE(Eventually([&] { return StreamProperty("media.name") == "Track 3"; }));
  out.SetMediaName("Track 4");
  EXPECT_TRUE(Eventually([&] { return StreamProperty("media.name") == "Track 4"; }));
  out.Stop();
  Tone next;
  out.Start(next);
  EXPECT_TRUE(Eventually([&] { return StreamProperty("media.name") == "Track 4"; }));
  out.Stop();
}

// The server's master volume on the player's own connection: read from what
// the server tells (a change by another program shows), set per channel.
TEST_F(PulseServer, TheConnectionReadsAndSetsTheServersVolume) {
  std::string why;
  auto server = ConnectPulse(kPlayer, &why);
  ASSERT_NE(server, nullptr) << why;
  EXPECT_TRUE(server->Stereo());
  std::uint32_t volume = 0;
  ASSERT_TRUE(server->GetVolume(volume)) << "no volume by the first look";
  EXPECT_EQ(volume, 0xFFFFFFFFu);
  Ask([](pa_context* c) {
    pa_cvolume v;
    pa_cvolume_set(&v, 2, PA_VOLUME_NORM / 2);
    v.values[1] = PA_VOLUME_NORM / 4;
    return pa_context_set_sink_volume_by_name(c, "qv_null", &v, nullptr, nullptr);
  });
  EXPECT_TRUE(Eventually([&] { return server->GetVolume(volume) && volume == 0x40008000u; }))
      << std::hex << volume;
  ASSERT_TRUE(server->SetVolume(0x2000C000u));
  EXPECT_TRUE(Eventually([&] {
    return SinkVolume() ==
           std::vector<std::uint32_t>{VolumeToServer(0xC000), VolumeToServer(0x2000)};
  }));
  ASSERT_TRUE(server->GetVolume(volume));
  EXPECT_EQ(volume, 0x2000C000u);
  // Above the sink's full volume reads as the loudest.
  EXPECT_EQ(VolumeFromServer(PA_VOLUME_NORM * 3 / 2), 0xFFFFu);
  for (std::uint32_t v : {0u, 1u, 0x2222u, 0x8000u, 0xFFFFu})
    EXPECT_EQ(VolumeFromServer(VolumeToServer(std::uint16_t(v))), v);
}

// The stream and the volume share the one connection the server sees; the
// connection is made again once a server killed is back.
TEST_F(PulseServer, OneConnectionForStreamAndVolumeMadeAgainAfterTheServerCameBack) {
  SoundServer server(kPlayer, QV_TEST_MODULE_DIR "/pulse.so");
  std::string why;
  auto stream = OpenServedSink(server, "Track 1", &why);
  ASSERT_NE(stream, nullptr) << why;
  EXPECT_TRUE(stream->Served());
  EXPECT_TRUE(server.Check()) << "the first connection is news";
  std::uint32_t volume = 0;
  ASSERT_TRUE(server.Current()->GetVolume(volume));
  Tone tone;
  stream->Start(tone, nullptr);
  ASSERT_TRUE(Eventually([&] { return StreamProperty("media.name") == "Track 1"; }));
  auto mine = [&] {
    int n = 0;
    for (const std::string& name : Clients())
      n += name == kPlayer.application;
    return n;
  };
  EXPECT_EQ(mine(), 1);
  EXPECT_FALSE(server.Check());

  KillServer();
  EXPECT_TRUE(Eventually([&] { return stream->State() == SinkState::kFailed; }));
  EXPECT_TRUE(server.Check()) << "the server's going is news";
  EXPECT_EQ(server.Current(), nullptr);
  EXPECT_FALSE(server.Check());
  stream.reset();
  StartServer();
  EXPECT_TRUE(server.Check()) << "the server's coming is news";
  ASSERT_NE(server.Current(), nullptr);
  EXPECT_TRUE(server.Current()->Alive());
  EXPECT_EQ(mine(), 1);
}

// With a server, the program's sink and its volume are the server's own
// (one connection), and ALSA, loaded at its first call, is never mapped.
TEST_F(PulseServer, PlayingAndTheVolumeThroughTheServerNeverMapAlsa) {
  ASSERT_FALSE(modules::testing::Mapped("/libasound.so")) << "the test program links ALSA";
  SoundServer server(kPlayer, QV_TEST_MODULE_DIR "/pulse.so");
  std::string why;
  auto sink = OpenDesktopSink(server, "Track 1", &why);
  ASSERT_NE(sink, nullptr) << why;
  EXPECT_TRUE(sink->Served()) << sink->Name();
  Gain gain;
  auto mixer = CreateMixer(gain, server.Current());
  ASSERT_EQ(mixer->DeviceCount(), 2);
  EXPECT_EQ(mixer->ProductName(1), "Sound server: Master");
  std::uint32_t volume = 0;
  EXPECT_TRUE(Eventually([&] { return mixer->GetVolume(1, volume); }));
  EXPECT_TRUE(mixer->SetVolume(1, volume));
  Tone tone;
  sink->Start(tone, nullptr);
  ASSERT_TRUE(Eventually([&] { return sink->Played() > 4410; }));
  sink->Stop();
  EXPECT_FALSE(modules::testing::Mapped("/libasound.so"));
}

// Watched, a server killed and started again is news as its socket is
// made, without waiting for a look; the connection is made again then.
TEST_F(PulseServer, AWatchedServerStartedAgainIsNewsAsItsSocketIsMade) {
  timing::VirtualScheduler clock;
  SoundServer server(kPlayer, QV_TEST_MODULE_DIR "/pulse.so");
  int news = 0;
  server.Watch(clock, [&] { ++news; });
  std::string why;
  ASSERT_NE(server.Connection(&why), nullptr) << why;
  EXPECT_TRUE(server.Check());
  KillServer();
  EXPECT_TRUE(Eventually([&] { return !server.Current()->Alive(); }));
  EXPECT_TRUE(server.Check()) << "the server's going is news";
  EXPECT_EQ(server.Current(), nullptr);
  for (int i = 0; i < 10; ++i) {
    clock.Advance(timing::Millis(500));
    EXPECT_FALSE(server.Check());
  }
  EXPECT_EQ(news, 0) << "nothing changed while it was away";

  StartServer();
  clock.Advance(timing::Millis(1));
  EXPECT_GE(news, 1) << "the socket made, without a look";
  // It may bind before it listens: the looks right after the news find it.
  EXPECT_TRUE(Eventually([&] { return server.Check() || server.Current() != nullptr; }));
  ASSERT_NE(server.Current(), nullptr);
  EXPECT_TRUE(server.Current()->Alive());
}

// Without a server: no stream, a reason, and nothing on stderr; the
// program's sink is then ALSA's default.
TEST(PulseWithoutServer, OpensNothingSaysWhyAndPrintsNothing) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("qv-nopulse-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ::setenv("HOME", dir.c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  ::setenv("PULSE_SERVER", ("unix:" + (dir / "nobody-here").string()).c_str(), 1);
  // ALSA's default is its null device here, as a card would be.
  const auto alsa_conf = dir / "asound.conf";
  std::ofstream(alsa_conf) << "pcm.!default { type null }\nctl.!default { type hw card 0 }\n";
  ::setenv("ALSA_CONFIG_PATH", alsa_conf.c_str(), 1);

  ::testing::internal::CaptureStderr();
  std::string why;
  auto pulse = OpenPulseSink(kPlayer, "Track 1", &why);
  std::string desktop_why;
  auto desktop = OpenDesktopSink(kPlayer, &desktop_why);
  const std::string said = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(pulse, nullptr);
  EXPECT_FALSE(why.empty());
  ASSERT_NE(desktop, nullptr) << desktop_why;
  EXPECT_EQ(desktop->Name(), "ALSA default");
  EXPECT_TRUE(modules::testing::Mapped("/libasound.so.2")) << "ALSA is loaded for its sink";
  EXPECT_EQ(said, "");
  ::unsetenv("PULSE_SERVER");
  ::unsetenv("ALSA_CONFIG_PATH");
  std::filesystem::remove_all(dir);
}

// What ALSA's pulse plugin is told through PULSE_PROP reads back, through
// libpulse's own parser, as the names it was made of, whatever they hold.
TEST(AlsaStreamNames, ReadBackByLibpulseAsGiven) {
  const std::string names[] = {"Track 1",   "Say \"hi\"", "back\\slash",
                               "a=b c='d'", "",           "Caf\xc3\xa9 ; # x"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const StreamIdentity named{name, kPlayer.application_id, kPlayer.icon};
    pa_proplist* p = pa_proplist_from_string(PulseStreamProps(named).c_str());
    ASSERT_NE(p, nullptr);
    auto get = [&](const char* key) {
      const char* v = pa_proplist_gets(p, key);
      return std::string(v ? v : "(none)");
    };
    EXPECT_EQ(get(PA_PROP_APPLICATION_NAME), name);
    EXPECT_EQ(get(PA_PROP_MEDIA_ROLE), "music");
    EXPECT_EQ(get(PA_PROP_APPLICATION_ID), kPlayer.application_id);
    EXPECT_EQ(get(PA_PROP_APPLICATION_ICON_NAME), kPlayer.icon);
    // Set once for the whole run: the track's name cannot be in it.
    EXPECT_EQ(get(PA_PROP_MEDIA_NAME), "(none)");
    pa_proplist_free(p);
  }
  // A line break would end the list: it becomes a space.
  const StreamIdentity broken{"one\ntwo", kPlayer.application_id, kPlayer.icon};
  pa_proplist* p = pa_proplist_from_string(PulseStreamProps(broken).c_str());
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(pa_proplist_gets(p, PA_PROP_APPLICATION_NAME), "one two");
  pa_proplist_free(p);
  const StreamIdentity quoted{"Say \"hi\"", kPlayer.application_id, kPlayer.icon};
  EXPECT_EQ(PipeWireStreamProps(quoted),
            "{ application.name = \"Say \\\"hi\\\"\" application.id = "
            "\"org.quorvane.cdplayer\" application.icon-name = \"org.quorvane.cdplayer\" "
            "application.icon_name = \"org.quorvane.cdplayer\" media.role = \"Music\" "
            "node.description = \"Say \\\"hi\\\"\" }");
}

std::vector<std::string> Environment() {
  std::vector<std::string> all;
  for (char** e = environ; *e != nullptr; ++e)
    all.emplace_back(*e);
  return all;
}

// The labels are set once, before the player has threads; an open through
// ALSA, the program's way, then changes no variable, since other threads
// (the playback worker, Qt's, HTTP requests) read the environment meanwhile.
TEST(AlsaStreamNames, AnOpenLeavesTheEnvironmentAlone) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("qv-alsaenv-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ::setenv("PULSE_SERVER", ("unix:" + (dir / "nobody-here").string()).c_str(), 1);
  const auto alsa_conf = dir / "asound.conf";
  std::ofstream(alsa_conf) << "pcm.!default { type null }\nctl.!default { type hw card 0 }\n";
  ::setenv("ALSA_CONFIG_PATH", alsa_conf.c_str(), 1);
  NameAlsaStreams(kPlayer);
  EXPECT_EQ(std::string(std::getenv("PULSE_PROP")), PulseStreamProps(kPlayer));
  EXPECT_EQ(std::string(std::getenv("PULSE_PROP_OVERRIDE")), PulseStreamProps(kPlayer));
  EXPECT_EQ(std::string(std::getenv("PIPEWIRE_PROPS")), PipeWireStreamProps(kPlayer));

  const std::vector<std::string> before = Environment();
  const int changes = g_environment_changes.load();
  std::string why;
  auto desktop = OpenDesktopSink(kPlayer, &why);
  ASSERT_NE(desktop, nullptr) << why;
  EXPECT_EQ(desktop->Name(), "ALSA default");
  Tone tone(4410);
  desktop->Start(tone, nullptr);
  desktop->Stop();
  desktop.reset();
  EXPECT_EQ(g_environment_changes.load(), changes) << "setenv, unsetenv or putenv was called";
  EXPECT_EQ(Environment(), before);

  for (const char* name :
       {"PULSE_SERVER", "ALSA_CONFIG_PATH", "PULSE_PROP", "PULSE_PROP_OVERRIDE", "PIPEWIRE_PROPS"})
    ::unsetenv(name);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sound

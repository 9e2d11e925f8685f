// The hostile-input run: every reader we own gets mutants of the real files
// it reads (levels, scenes, skeletons, the sandbox file, remote
// configuration, the stored state files, WAV and PNG files, scripted input),
// and must neither crash nor hang nor allocate beyond bounds. See
// docs/hostile-input.md.
//
//   INK_FUZZ_MUTANTS=N   mutants per reader (default 300; CI)
//   INK_FUZZ_SECONDS=S   instead, mutate for S seconds per reader (long runs)
//   INK_FUZZ_SEED=K      the first seed (default 1); a run is repeatable
//   INK_FUZZ_OUT=DIR     where the mutant under way is written (default
//                        <build>/fuzz-findings): after a crash the file
//                        <reader>-current-<n>.bin there reproduces it; keep it
//                        as tests/fuzz/regressions/<reader>/<n>-<what it does>
//
// Each reader first replays its regression cases (tests/fuzz/regressions/<reader>/).

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <new>
#include <thread>

#include <unistd.h>

#include "app/game_setup.h"
#include "engine/anim/animation_state.h"
#include "engine/anim/skeleton.h"
#include "engine/anim/skeleton_data.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/base/console.h"
#include "engine/base/json_document.h"
#include "engine/components/render_system.h"
#include "engine/core/input_script.h"
#include "engine/core/resources.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/image_guard.h"
#include "engine/render/renderer.h"
#include "engine/render/tessellate.h"
#include "engine/render/texture_cache.h"
#include "platform/analytics_client.h"
#include "platform/attribution_client.h"
#include "platform/remote_config_client.h"
#include "platform/sandbox.h"
#include "tests/fuzz/mutator.h"
#include "tests/support/engine_fixture.h"

// Under AddressSanitizer a single allocation above 200 MB is a finding (a
// declared size trusted before it was checked), reported like a crash.
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=200:allocator_may_return_null=0"; }

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kHangSeconds = 5;  // a single mutant may take at most this long

// The same bound for builds without ASan, for what C++ allocates.
constexpr size_t kMaxAllocation = 200u << 20;

long envNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

fs::path source(const std::string& relative) { return fs::path(INK_SOURCE_DIR) / relative; }

std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Aborts the process, naming the reproducer, when one mutant runs too long:
// a hang would otherwise stop the run without a word.
class Watchdog {
 public:
  Watchdog() : thread_([this] { watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void arm(const fs::path& reproducer) {
    std::lock_guard lock(mutex_);
    reproducer_ = reproducer;
    deadline_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kHangSeconds));
    armed_ = true;
    wake_.notify_all();
  }
  void disarm() {
    std::lock_guard lock(mutex_);
    armed_ = false;
  }

 private:
  void watch() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
      if (!armed_) {
        wake_.wait(lock);
        continue;
      }
      if (wake_.wait_until(lock, deadline_) == std::cv_status::timeout && armed_ && Clock::now() >= deadline_) {
        std::fprintf(stderr, "hostile run: a mutant ran longer than %.0f s; it is %s\n", kHangSeconds,
                     reproducer_.c_str());
        std::abort();
      }
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  fs::path reproducer_;
  Clock::time_point deadline_;
  bool armed_ = false;
  bool stop_ = false;
  std::thread thread_;
};

// The real file system without the waits for the disk (fsync), which would
// be most of a stored-state run's time and tell nothing about its input.
class NoSyncFileSystem final : public engine::PrefFileSystem {
 public:
  int open(const fs::path& path, Mode mode, int& fd) override { return real_->open(path, mode, fd); }
  int close(int fd) override { return real_->close(fd); }
  int size(int fd, uint64_t& bytes) override { return real_->size(fd, bytes); }
  int read(int fd, uint64_t offset, size_t count, std::string& out) override { return real_->read(fd, offset, count, out); }
  int write(int fd, uint64_t offset, std::string_view data) override { return real_->write(fd, offset, data); }
  int truncate(int fd, uint64_t bytes) override { return real_->truncate(fd, bytes); }
  int sync(int) override { return 0; }
  int rename(const fs::path& from, const fs::path& to) override { return real_->rename(from, to); }
  int remove(const fs::path& path) override { return real_->remove(path); }
  int makeDirectories(const fs::path& path) override { return real_->makeDirectories(path); }

 private:
  const std::shared_ptr<engine::PrefFileSystem> real_ = engine::makePosixPrefFileSystem();
};

class HostileInput : public test::EngineFixture {
 protected:
  void SetUp() override {
    // The project's resources, entry by entry, plus a folder for the mutants.
    for (const auto& entry : fs::directory_iterator(source("resources"))) {
      fs::create_directory_symlink(entry.path(), res_.path() / entry.path().filename());
    }
    fs::create_directories(res_.path() / "Fuzz");
    engine::EngineOptions o = defaultOptions();
    o.resourcesDir = res_.path();
    // A small screen: the run is about what the readers do with the bytes;
    // filling a phone's pixels thousands of times would only slow it down.
    o.screenWidth = 160;
    o.screenHeight = 284;
    boot(o);
    ink::SetUpGame(engine(), platformSettings_);
  }

  // Replays the regression cases of `reader`, then runs its mutants. `feed`
  // gets the bytes and the index of the seed they come from: a regression
  // case named "<n>-<what>" comes from seed n (0 when it has no number), so
  // readers with several kinds of file (stored state) know which it is.
  using Feed = std::function<void(const std::string& bytes, size_t seed)>;
  void run(const std::string& reader, const std::vector<std::string>& seeds, bool json, const Feed& feed) {
    ASSERT_FALSE(seeds.empty());
    const fs::path out = std::getenv("INK_FUZZ_OUT") ? fs::path(std::getenv("INK_FUZZ_OUT"))
                                                      : fs::path(INK_BINARY_DIR) / "fuzz-findings";
    fs::create_directories(out);
    const fs::path regressions = source("tests/fuzz/regressions") / reader;
    size_t replayed = 0;
    if (fs::is_directory(regressions)) {
      for (const auto& entry : fs::directory_iterator(regressions)) {
        const size_t seed = std::strtoul(entry.path().filename().c_str(), nullptr, 10);
        once(entry.path(), readBytes(entry.path()), std::min(seed, seeds.size() - 1), feed);
        ++replayed;
      }
    }
    const long first = envNumber("INK_FUZZ_SEED", 1);
    const long seconds = envNumber("INK_FUZZ_SECONDS", 0);
    const long mutants = envNumber("INK_FUZZ_MUTANTS", 300);
    fuzz::Mutator mutator(static_cast<uint64_t>(first) * 1000003u + std::hash<std::string>{}(reader));
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    long done = 0;
    for (; seconds > 0 ? Clock::now() < end : done < mutants; ++done) {
      const size_t seed = mutator.below(seeds.size());
      const std::string mutant = mutator.mutate(seeds[seed], json, seeds);
      const fs::path current = out / (reader + "-current-" + std::to_string(seed) + ".bin");
      writeBytes(current, mutant);  // a crash leaves it behind
      once(current, mutant, seed, feed);
      fs::remove(current);
      if (HasFatalFailure()) return;
    }
    std::printf("[hostile] %s: %zu regression cases, %ld mutants (seed %ld)\n", reader.c_str(), replayed, done, first);
  }

  void once(const fs::path& reproducer, const std::string& bytes, size_t seed, const Feed& feed) {
    console().clear();
    const auto start = Clock::now();
    watchdog_.arm(reproducer);
    try {
      feed(bytes, seed);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "an exception left the reader: " << e.what() << " (" << reproducer << ")";
    }
    watchdog_.disarm();
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_LT(took, kHangSeconds) << reproducer;
  }

  // Runs a few frames of whatever is loaded, then clears the scene.
  void frames(int n) { runFrames(n); }
  void clearScene() {
    for (engine::SceneObject* r : world().rootObjects()) world().destroyImmediate(*r);
    world().resources().clearCache();
  }

  static std::vector<std::string> files(const std::vector<std::string>& relative) {
    std::vector<std::string> out;
    for (const std::string& r : relative) out.push_back(readBytes(source(r)));
    return out;
  }

  fs::path fuzzFile(const std::string& name) const { return res_.path() / "Fuzz" / name; }

  test::TempDir res_{"ink-fuzz-res"};
  // Stored-state runs write and remove thousands of files: in memory when
  // the machine has /dev/shm.
  struct Scratch {
    Scratch() {
      std::error_code ec;
      const fs::path shm = "/dev/shm";
      const fs::path root = fs::is_directory(shm, ec) ? shm : fs::temp_directory_path();
      dir = root / ("ink-fuzz-" + std::to_string(::getpid()) + "-" + std::to_string(Clock::now().time_since_epoch().count()));
      fs::create_directories(dir, ec);
    }
    ~Scratch() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
    const fs::path& path() const { return dir; }
    fs::path dir;
  } scratch_;
  platform::PlatformSettings platformSettings_;
  Watchdog watchdog_;
};

// ------------------------------------------------------------------ readers

TEST_F(HostileInput, LevelAssets) {
  run("level", files({"resources/Levels/LV_1.json", "resources/Levels/LV_2.json", "resources/Levels/LV_25.json",
                      "resources/Levels/LV_51.json", "resources/Levels/LV_115.json"}),
      true, [&](const std::string& bytes, size_t) {
        writeBytes(fuzzFile("LV_F.json"), bytes);
        world().instantiate("Fuzz/LV_F");
        frames(2);
        clearScene();
      });
}

TEST_F(HostileInput, ScenesAndTemplates) {
  run("scene", files({"resources/Scenes/Showcase.json", "resources/Scenes/StrokeSandbox.json",
                      "resources/Scenes/LevelTry.json", "resources/Prefabs/LevelDesign/hint_point.json",
                      "resources/Prefabs/Gameplay/StrokeLine.json", "resources/Prefabs/Manager/SoundManager.json"}),
      true, [&](const std::string& bytes, size_t) {
        writeBytes(res_.path() / "Fuzz" / "Scene.json", bytes);
        world().resources().clearCache();
        if (auto doc = world().resources().loadTemplate("Fuzz/Scene")) {
          world().instantiate(*doc);
          frames(2);
        }
        clearScene();
      });
}

TEST_F(HostileInput, Skeletons) {
  std::vector<std::string> seeds = files({"resources/Anim/flag.json"});
  for (const auto& entry : fs::directory_iterator(source("resources/Anim/Levels"))) {
    if (seeds.size() < 6 && entry.path().extension() == ".json") seeds.push_back(readBytes(entry.path()));
  }
  engine::Renderer& renderer = engine().render()->renderer();
  run("skeleton", seeds, true, [&](const std::string& bytes, size_t) {
    engine::anim::SkeletonLoadResult r = engine::anim::SkeletonData::parse(bytes);
    if (!r) return;
    engine::anim::Skeleton skeleton(r.data);
    engine::anim::AnimationState state(r.data);
    std::vector<engine::anim::DrawItem> items;
    renderer.begin(engine::Color::black());
    for (const engine::anim::Animation& a : r.data->animations()) {
      state.setAnimation(0, a.name, true);
      for (float t : {0.0f, 0.35f, 1e6f}) {
        state.update(t);
        state.apply(skeleton);
        skeleton.updateWorldTransforms();
        skeleton.drawItems(items);
        for (const engine::anim::DrawItem& item : items) {
          if (const engine::Shape* shape = item.attachment->shape()) {
            engine::Mesh mesh;
            engine::appendShape(mesh, *shape, item.color, 100);
            renderer.drawMesh(mesh, engine::Affine2::translate({320, 568}) * engine::Affine2::scale({100, 100}) *
                                        item.world);
          }
        }
      }
    }
    renderer.end();
  });
}

TEST_F(HostileInput, SandboxFile) {
  ASSERT_EQ(platform::validateSandbox(platform::Sandbox::parse(readBytes(source("tests/fuzz/seeds/sandbox.json")))), "")
      << "the seed is a good file";
  run("sandbox", files({"tests/fuzz/seeds/sandbox.json"}), true, [&](const std::string& bytes, size_t) {
    try {
      const platform::Sandbox sandbox = platform::Sandbox::parse(bytes, "fuzz.json");
      (void)platform::validateSandbox(sandbox);
    } catch (const platform::SandboxError&) {
      // A clear refusal is the right answer.
    }
  });
}

TEST_F(HostileInput, RemoteConfiguration) {
  const fs::path file = scratch_.path() / "remote.json";
  run("remote_config", files({"tests/fuzz/seeds/remote_config.json"}), true, [&](const std::string& bytes, size_t) {
    writeBytes(file, bytes);
    fs::remove_all(scratch_.path() / "remote_config");
    platform::RemoteConfigOptions options;
    options.dataFolder = scratch_.path();
    options.source = file.string();
    for (int start = 0; start < 2; ++start) {  // the fetched values are stored and read by the next start
      platform::RemoteConfigClient client(options);
      std::atomic<bool> ended{false};
      client.fetch(0, [&](const platform::FetchResult&) { ended = true; });
      client.waitUntilIdle();
      client.activate();
      for (const std::string& key : client.keys()) {
        const platform::ConfigValue v = client.getValue(key);
        (void)v.asDouble();
        (void)v.asInt64();
        (void)v.asBool();
        (void)engine::parseJson(v.asString(), key);  // object values (the ad configuration) are read as documents
      }
      EXPECT_TRUE(ended.load());
    }
  });
}

// The files the game keeps in its data folder, as a normal run writes them.
TEST_F(HostileInput, StoredState) {
  const fs::path data = scratch_.path() / "seed";
  struct Kind {
    const char* file;
    std::string seed;
  };
  std::vector<Kind> kinds;
  {
    engine::Device device(data);
    platform::AttributionOptions a;
    a.dataFolder = data;
    a.advertisingId = device.advertisingId();
    platform::AttributionClient attribution(a);
    attribution.setPushToken("token-1");
    platform::AnalyticsClient analytics(data);
    analytics.setUserId("u1");
    analytics.setUserProperty("lv_cur", "3");
    writeBytes(scratch_.path() / "remote.json", R"({"mediation_type": 1, "hint_radius": 0.5, "ads": {"list": [1, 2]}})");
    platform::RemoteConfigOptions r;
    r.dataFolder = data;
    r.source = (scratch_.path() / "remote.json").string();
    platform::RemoteConfigClient remote(r);
    remote.fetch(0, nullptr);
    remote.waitUntilIdle();
    remote.activate();
    engine::PrefStore prefs(data / "prefs");
    prefs.setInt("cur_lv", 12);
    prefs.setString("mixed_level", "[3,1,2]");
    prefs.setFloat("volume", 0.5f);
    ASSERT_TRUE(prefs.save());
  }
  for (const char* f : {"device.json", "attribution/state.json", "analytics/user_properties.json",
                        "remote_config/fetched.json", "remote_config/active.json", "prefs/prefs.log"}) {
    ASSERT_TRUE(fs::exists(data / f)) << f;
    kinds.push_back({f, readBytes(data / f)});
  }
  std::vector<std::string> seeds;
  for (const Kind& k : kinds) seeds.push_back(k.seed);
  const fs::path folder = scratch_.path() / "run";
  const auto noSync = std::make_shared<NoSyncFileSystem>();
  // Regression cases: "0-..." device.json, "1-..." attribution state, and so on in the order above.
  run("stored_state", seeds, true, [&](const std::string& bytes, size_t kind) {
    // The mutant replaces its seed's file in a good data folder; every
    // owner then starts twice (the damage must not brick the next start).
    fs::remove_all(folder);
    for (const Kind& k : kinds) writeBytes(folder / k.file, k.seed);
    writeBytes(folder / kinds[kind].file, bytes);
    for (int start = 0; start < 2; ++start) {
      engine::Device device(folder);
      EXPECT_FALSE(device.uniqueId().empty());
      platform::AttributionOptions a;
      a.dataFolder = folder;
      a.advertisingId = device.advertisingId();
      platform::AttributionClient attribution(a);
      platform::AnalyticsClient analytics(folder);
      platform::RemoteConfigOptions r;
      r.dataFolder = folder;
      platform::RemoteConfigClient remote(r);
      remote.activate();
      (void)engine::dumpPrefsAsJson(folder / "prefs");
      engine::PrefStore prefs(folder / "prefs", {.fileSystem = noSync});
      prefs.setInt("cur_lv", prefs.getInt("cur_lv") + 1);
      EXPECT_TRUE(prefs.save()) << prefs.lastError();
    }
  });
}

TEST_F(HostileInput, WavFiles) {
  const fs::path file = scratch_.path() / "clip.wav";
  run("wav", files({"resources/Audio/UI/click.wav", "resources/Audio/UI/true.wav", "resources/Audio/UI/appear.wav"}),
      false, [&](const std::string& bytes, size_t) {
        writeBytes(file, bytes);
        std::string error;
        (void)engine::probeAudioFile(file, &error);
        engine::AudioDevice audio(engine::AudioBackend::Silent);  // clips are cached by path for a device's life
        if (auto clip = audio.loadClip(file)) (void)clip->length();
      });
}

TEST_F(HostileInput, PngAndJpegFiles) {
  std::vector<std::string> seeds = files({"docs/screenshots/showcase.png"});
  const fs::path small = scratch_.path() / "small.png";
  ASSERT_TRUE(engine::savePngImage(engine::RgbaImage::filled(9, 5, {10, 200, 30, 128}), small));
  seeds.push_back(readBytes(small));
  // A JPEG too (downloaded pictures may be either).
  engine::RgbaImage pattern = engine::RgbaImage::filled(24, 16, {200, 80, 20, 255});
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pattern.pixels.data(), pattern.width, pattern.height, 32,
                                                            pattern.width * 4, SDL_PIXELFORMAT_RGBA32);
  const fs::path jpeg = scratch_.path() / "small.jpg";
  ASSERT_EQ(IMG_SaveJPG(surface, jpeg.c_str(), 80), 0) << IMG_GetError();
  SDL_FreeSurface(surface);
  seeds.push_back(readBytes(jpeg));
  ASSERT_TRUE(engine::checkImageBytes(seeds.back())) << engine::checkImageBytes(seeds.back()).error;
  engine::TextureCache& textures = engine().render()->renderer().textures();
  run("png", seeds, false, [&](const std::string& bytes, size_t) {
    std::string error;
    (void)engine::checkImageBytes(bytes);
    (void)engine::decodeImageBytes(bytes, &error);
    writeBytes(fuzzFile("pic.png"), bytes);
    textures.unload("Fuzz/pic");
    (void)textures.load("Fuzz/pic");
    textures.unload("Fuzz/pic");
  });
}

TEST_F(HostileInput, ScriptedInput) {
  const std::string kinds =
      R"({"t": 0, "touch": "down", "id": 0, "x": 320, "y": 568})" "\n"
      R"({"t": 0.05, "touch": "move", "wx": 1.5, "wy": -2.0})" "\n"
      R"({"t": 0.1, "touch": "up", "x": 330, "y": 570})" "\n"
      R"({"t": 0.1, "touch": "cancel", "id": 1, "x": 10, "y": 10})" "\n"
      R"({"t": 0.12, "key": "back"})" "\n";
  world().loadScene("StrokeSandbox");
  frames(1);
  run("input_script", {readBytes(source("resources/Scenes/StrokeSandbox.input.jsonl")), kinds}, true,
      [&](const std::string& bytes, size_t) {
        std::string error;
        auto script = engine::InputScript::parse(bytes, &error);
        if (!script) return;
        // Times count from the start of the run, which is past: the events
        // come at once, or as the clock reaches them within a few frames.
        for (int i = 0; i < 40 && !script->finished(); ++i) {
          script->feed(world());
          frames(1);
        }
      });
}

}  // namespace

// Bounds what C++ code allocates in builds without ASan (ASan bounds
// everything through max_allocation_size_mb, and keeps its own operator new).
#ifndef __SANITIZE_ADDRESS__
// The replacement pair is malloc/free on both sides; GCC sees free() after "operator new" and warns.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
  if (size > kMaxAllocation) {
    std::fprintf(stderr, "hostile run: an allocation of %zu bytes\n", size);
    std::abort();
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif

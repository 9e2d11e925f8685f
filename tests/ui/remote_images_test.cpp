// Pictures from the network against the development server process: the
// picture cache (file names, hits without a request, bad files set aside),
// RemoteImage's latest-request rule, replies that are not pictures,
// RemoteSprite, the addresses' setting and ImageUploader's form post.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/components/sprite_renderer.h"
#include "engine/render/renderer.h"
#include "tests/support/devserver_process.h"
#include "tests/ui/ui_kit_fixture.h"
#include "ui/image_download.h"
#include "ui/image_service_config.h"
#include "ui/image_uploader.h"
#include "ui/remote_image.h"
#include "utils/my_utils.h"

namespace ui_kit_test {
namespace {

namespace fs = std::filesystem;
using ink::ImageCacheLoader;
using ink::ImageCacheStatus;
using ink::ImageServiceConfig;
using ink::RemoteImage;
using ink::RemoteSprite;

// Runs the picture classes against a real server process, whose query parameters choose the size,
// the delay or a fault of each reply. A URL goes to ImageCacheLoader, which answers from a file
// named by the URL's digest or downloads, decodes and stores the picture; RemoteImage then puts it
// on its Image, or puts the placeholder back. RemoteSprite shows pictures without that cache, and
// ImageUploader goes the other way, posting the screen. Replies arrive in real time while frames
// run on a virtual clock, so tests pump frames with runUntil() until a callback or counter
// settles.
constexpr const char* kPlaceholder = "Sprites/UI/paper_rule";

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  // An existing value is overwritten, and the destructor unsets the variable instead of putting
  // the old value back. Just the pointer to the name is kept, so the name must outlive this
  // object; the constants passed here do.
  ScopedEnv(const char* name, const std::string& value) : name_(name) { setenv(name, value.c_str(), 1); }
  ~ScopedEnv() { unsetenv(name_); }
  // A copy's destructor would unset the variable while the original scope still relies on it.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
};

// Gives each test its own server, temporary folder and helpers that turn the callback interfaces
// into plain results.
class RemoteImagesTest : public UiKitFixture {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test talks to a server that
  // did not start.
  void SetUp() override { ASSERT_TRUE(server.start()) << server.error(); }

  std::string picture(const std::string& query) const { return server.baseUrl() + "/images/generated?" + query; }
  fs::path cache() const { return dataDir() / "CachedImages"; }
  std::vector<std::string> cachedFiles() const {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a cache folder that does not exist yet gives an empty list instead of
    // an exception. The names are sorted because directory order is unspecified.
    for (const auto& e : fs::directory_iterator(cache(), ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Frames (on the virtual clock) until `done`, for at most 20 s of real time.
  bool runUntil(const std::function<bool()>& done) {
    // The limit is measured on the real clock because the server works in real time; the virtual
    // clock can run far ahead of it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      runFrames(1);
      // Gives the server and the download some real time between frames instead of spinning
      // through them.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // A UI image with the placeholder and a RemoteImage, started.
  RemoteImage& remoteImage() {
    engine::SceneObject& o = element("Avatar", {100, 100});
    // The placeholder is in place before RemoteImage is added and its first frame runs, so it is
    // the picture a failed load has to bring back.
    o.addComponent<engine::Image>().sprite.path = kPlaceholder;
    RemoteImage& r = o.addComponent<RemoteImage>();
    runFrames(1);
    return r;
  }
  ImageCacheStatus checkCache(const std::string& url) {
    std::optional<ImageCacheStatus> status;
    ImageCacheLoader::CheckCacheOrDownload(url, [&](ImageCacheStatus s) { status = s; });
    // A timeout already fails the test here, so a caller expecting LoadFail cannot pass merely
    // because no answer came.
    EXPECT_TRUE(runUntil([&] { return status.has_value(); })) << url;
    return status.value_or(ImageCacheStatus::LoadFail);
  }
  std::vector<nlohmann::json> uploads() {
    // Asks the server itself what it received, over a separate blocking connection, so the answer
    // does not depend on the uploader's own account.
    httplib::Client client(server.host(), server.port());
    auto r = client.Get("/uploads/received");
    EXPECT_TRUE(r);
    return r ? nlohmann::json::parse(r->body)["data"].get<std::vector<nlohmann::json>>() : std::vector<nlohmann::json>{};
  }

  // Must stay declared before the server: the server's options are built from this path, and
  // members are destroyed in reverse order, so the folder outlives the process that writes into
  // it.
  test::TempDir tmp{"ink-remote"};
  test::DevServerProcess server{{.token = "abcde",
                                 .dataDir = tmp.path() / "data",
                                 .status = std::nullopt,
                                 .logFile = tmp.path() / "devserver.log",
                                 .extraArgs = {}}};
};

TEST_F(RemoteImagesTest, OnlyTheLatestOfTwoRequestsShowsItsPictureAndCallsBack) {
  // Whichever reply comes first, the second request wins.
  struct Case {
    const char* what;
    const char* firstDelay;
    const char* secondDelay;
  };
  for (const Case c : {Case{"the first reply comes last", "400", "0"}, Case{"the first reply comes first", "0", "400"}}) {
    SCOPED_TRACE(c.what);
    RemoteImage& image = remoteImage();
    const std::string first = picture(std::string("width=30&height=20&seed=1&delay_ms=") + c.firstDelay);
    const std::string second = picture(std::string("width=50&height=40&seed=2&delay_ms=") + c.secondDelay);
    std::vector<std::string> calls;
    image.LoadImageFromURL(first, 64, [&](bool ok) { calls.push_back(std::string("first ") + (ok ? "true" : "false")); });
    image.LoadImageFromURL(second, 128, [&](bool ok) { calls.push_back(std::string("second ") + (ok ? "true" : "false")); });
    // Both fields follow the newest call at once, before any reply is in.
    EXPECT_EQ(image.m_URL, second);
    EXPECT_EQ(image.m_MinSize, 128);
    // Waits for the replaced download too, otherwise its late reply would never get the chance to
    // overwrite the newer picture.
    ASSERT_TRUE(runUntil([&] { return image.pendingDownloads() == 0; }));
    EXPECT_EQ(calls, std::vector<std::string>{"second true"});
    ASSERT_TRUE(image.shownTexture());
    // The width tells the two pictures apart: 30 for the first request, 50 for the second.
    EXPECT_EQ(image.shownTexture()->width(), 50);
    const engine::ImageRef& sprite = image.m_Img.get()->sprite;
    EXPECT_EQ(sprite.path, image.shownTexture()->name());
    // The region is the texture size less one in each direction: 50 by 40 becomes 49 by 39.
    EXPECT_EQ(sprite.region.width, 49) << "one pixel less than the texture";
    EXPECT_EQ(sprite.region.height, 39);
    EXPECT_EQ(sprite.pixelsPerUnit, 100);
    EXPECT_TRUE(fs::exists(cache() / ink::MyUtils::Md5Sum(first))) << "the replaced reply is cached all the same";
    EXPECT_TRUE(fs::exists(cache() / ink::MyUtils::Md5Sum(second)));
    fs::remove_all(cache());
  }
}

TEST_F(RemoteImagesTest, TheCacheFileIsNamedByTheDigestAndAHitNeedsNoServer) {
  // Text that would lead elsewhere if it made a file name.
  const std::string url = picture("width=24&height=16&seed=5&x=/../../../../tmp/evil.png");
  // LoadOk means downloaded and stored by this call; a hit reports Loaded instead, as checked
  // further down.
  EXPECT_EQ(checkCache(url), ImageCacheStatus::LoadOk);
  const std::vector<std::string> files = cachedFiles();
  // Fatal on failure, because files[0] is read right after.
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0], ink::MyUtils::Md5Sum(url));
  EXPECT_EQ(files[0].size(), 32u);
  // Nothing but 32 hexadecimal digits, so no slash or dot from the URL can reach the file system.
  EXPECT_EQ(files[0].find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(engine::loadPngImage(cache() / files[0]).width, 24) << "a PNG of the picture";

  // The server goes away: cached pictures answer at once, inside the call.
  ASSERT_TRUE(server.stop().clean());
  std::optional<ImageCacheStatus> status;
  ImageCacheLoader::CheckCacheOrDownload(url, [&](ImageCacheStatus s) { status = s; });
  // No frame has run since the request, so the callback must have come from within the call.
  EXPECT_EQ(status, ImageCacheStatus::Loaded);
  RemoteImage& image = remoteImage();
  std::optional<bool> shown;
  image.LoadImageFromURL(url, 0, [&](bool ok) { shown = ok; });
  EXPECT_EQ(shown, true);
  // A hit starts no download, and the picture can be read straight away.
  EXPECT_EQ(image.pendingDownloads(), 0u);
  ASSERT_TRUE(image.shownTexture());
  EXPECT_EQ(image.shownTexture()->height(), 16);

  // An uncached picture fails now; the placeholder goes back.
  shown.reset();
  image.LoadImageFromURL(picture("seed=6"), 0, [&](bool ok) { shown = ok; });
  // Checked before the failure has arrived: the old picture leaves when the new request starts,
  // not when it fails.
  EXPECT_EQ(image.m_Img.get()->sprite.path, kPlaceholder);
  ASSERT_TRUE(runUntil([&] { return shown.has_value(); }));
  EXPECT_EQ(shown, false);
  EXPECT_EQ(checkCache(picture("seed=6")), ImageCacheStatus::LoadFail);
}

TEST_F(RemoteImagesTest, RepliesThatAreNotPicturesFailAndLeaveNothingInTheCache) {
  struct Case {
    const char* what;
    std::string url;
  };
  const Case cases[] = {
      {"text", picture("fault=not_image")},
      {"cut short", picture("width=300&height=300&fault=truncated")},
      {"declares 65535 x 65535", picture("fault=huge")},
      {"no bytes", picture("fault=empty")},
      {"503", server.baseUrl() + "/images/file?name=missing.png"},  // no picture folder
      {"400", picture("width=0")},
      {"nobody listens", "http://127.0.0.1:1/images/generated"},
  };
  RemoteImage& image = remoteImage();
  // Each URL is tried twice, through the loader alone and through RemoteImage, since both must
  // turn the bad reply down.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Messages of the previous case are dropped.
    console().clear();
    EXPECT_EQ(checkCache(c.url), ImageCacheStatus::LoadFail);
    std::optional<bool> shown;
    image.LoadImageFromURL(c.url, 0, [&](bool ok) { shown = ok; });
    ASSERT_TRUE(runUntil([&] { return shown.has_value(); }));
    EXPECT_EQ(shown, false);
    EXPECT_FALSE(image.shownTexture());
    // The same image serves all cases, so each failure must leave it with the placeholder for the
    // next one.
    EXPECT_EQ(image.m_Img.get()->sprite.path, kPlaceholder);
    // The list is empty altogether: a refused reply is not even kept under another name, unlike a
    // bad file already found in the cache.
    EXPECT_TRUE(cachedFiles().empty());
  }
  // The refusal says why.
  console().clear();
  EXPECT_EQ(checkCache(picture("fault=huge")), ImageCacheStatus::LoadFail);
  // The warning has to carry the declared size, which lets a reader tell an oversized picture from
  // a damaged one.
  EXPECT_TRUE(console().contains(engine::LogLevel::Warning, "65535"));
}

TEST_F(RemoteImagesTest, EmptyUrlsFailAtOnceAndReplaceARequestUnderWay) {
  std::optional<ImageCacheStatus> status;
  ImageCacheLoader::CheckCacheOrDownload("", [&](ImageCacheStatus s) { status = s; });
  // An empty URL is refused inside the call, with no frame needed.
  EXPECT_EQ(status, ImageCacheStatus::LoadFail);
  ImageCacheLoader::CheckCacheOrDownload("", nullptr);  // no callback: nothing to call

  RemoteImage& image = remoteImage();
  std::vector<std::string> calls;
  image.LoadImageFromURL(picture("seed=3&delay_ms=200"), 0, [&](bool ok) { calls.push_back(ok ? "slow true" : "slow false"); });
  // An empty URL still counts as the latest request: it fails on its own but also makes the slow
  // one outdated.
  image.LoadImageFromURL("", 0, [&](bool ok) { calls.push_back(ok ? "empty true" : "empty false"); });
  EXPECT_EQ(calls, std::vector<std::string>{"empty false"});
  // Lets the slow reply come in, so that the single call counted below shows it was dropped and
  // not merely late.
  ASSERT_TRUE(runUntil([&] { return image.pendingDownloads() == 0; }));
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_FALSE(image.shownTexture());
  EXPECT_EQ(image.m_Img.get()->sprite.path, kPlaceholder);
}

TEST_F(RemoteImagesTest, ACacheFileThatIsNotAPictureIsSetAsideAndFetchedAgain) {
  const std::string url = picture("width=20&height=10&seed=9");
  const fs::path file = cache() / ink::MyUtils::Md5Sum(url);
  // The second text starts with the PNG signature but has no valid picture behind it, so looking
  // at the first bytes alone would take it for a hit.
  for (const char* bad : {"garbage", "\x89PNG\r\n\x1a\n cut"}) {
    SCOPED_TRACE(bad);
    test::writeFile(file, bad);
    RemoteImage& image = remoteImage();
    std::optional<bool> shown;
    image.LoadImageFromURL(url, 0, [&](bool ok) { shown = ok; });
    ASSERT_TRUE(runUntil([&] { return shown.has_value(); }));
    EXPECT_EQ(shown, true);
    EXPECT_EQ(image.shownTexture()->width(), 20);
    EXPECT_EQ(engine::loadPngImage(file).width, 20) << "the fresh copy";
    // The good copy is swapped for the bad content again so that the loader is tried directly,
    // without RemoteImage. LoadOk then shows that it downloaded instead of reporting a hit.
    fs::remove(file);
    test::writeFile(file, bad);
    EXPECT_EQ(checkCache(url), ImageCacheStatus::LoadOk) << "a bad file is no hit";
  }
  std::vector<std::string> aside;
  for (const std::string& name : cachedFiles()) {
    // The good file under the digest name is left out of the count.
    if (name != file.filename()) aside.push_back(name);
  }
  // Two contents, each written twice, make four files; fewer would mean that one set-aside file
  // had overwritten another.
  EXPECT_EQ(aside.size(), 4u) << "each bad file kept under a name of its own";
}

TEST_F(RemoteImagesTest, AnImageDestroyedWhileItsDownloadRunsIsLeftAlone) {
  RemoteImage& image = remoteImage();
  const std::string url = picture("seed=4&delay_ms=200");
  int calls = 0;
  image.LoadImageFromURL(url, 0, [&](bool) { ++calls; });
  // The reference is dead after this line, so the wait below watches the cache file instead of
  // asking the image.
  world().destroyImmediate(image.gameObject());
  ASSERT_TRUE(runUntil([&] { return fs::exists(cache() / ink::MyUtils::Md5Sum(url)); }));
  // Two more frames give a late callback its chance to arrive before the count is read.
  runFrames(2);
  EXPECT_EQ(calls, 0);
}

TEST_F(RemoteImagesTest, RemoteSpriteShowsTheSamplePictureOrLeavesItsSpriteAlone) {
  // Set before the component exists, so that the sprite's sample address leads to this server.
  ScopedEnv images(ImageServiceConfig::IMAGES_BASE_URL_ENV, server.baseUrl());
  engine::SceneObject& o = world().createObject("Sample");
  auto& renderer = o.addComponent<engine::SpriteRenderer>();
  RemoteSprite& sprite = o.addComponent<RemoteSprite>();
  ASSERT_TRUE(runUntil([&] { return sprite.shownTexture() != nullptr; }));
  EXPECT_EQ(sprite.shownTexture()->width(), 256) << "the server's sample picture";
  EXPECT_EQ(renderer.sprite.path, sprite.shownTexture()->name());
  // Width 0 stands for the whole texture here, whereas RemoteImage writes a region trimmed by one
  // pixel.
  EXPECT_EQ(renderer.sprite.region.width, 0) << "the whole picture";
  EXPECT_EQ(renderer.sprite.pixelsPerUnit, 100);
  EXPECT_TRUE(cachedFiles().empty()) << "no cache";

  engine::SceneObject& bad = world().createObject("Bad");
  auto& badRenderer = bad.addComponent<engine::SpriteRenderer>();
  badRenderer.sprite.path = kPlaceholder;
  RemoteSprite& refused = bad.addComponent<RemoteSprite>();
  // Set before the component's first frame, in which its request starts.
  refused.url = picture("fault=truncated");
  // Without this frame the wait below could see no download yet and end before the request had
  // begun.
  runFrames(1);
  ASSERT_TRUE(runUntil([&] { return !refused.downloading(); }));
  EXPECT_FALSE(refused.shownTexture());
  EXPECT_EQ(badRenderer.sprite.path, kPlaceholder);
  EXPECT_TRUE(console().contains(engine::LogLevel::Warning, "RemoteSprite: cannot show"));

  // Destroyed while its download runs: the request is dropped.
  engine::SceneObject& gone = world().createObject("Gone");
  gone.addComponent<engine::SpriteRenderer>();
  gone.addComponent<RemoteSprite>().url = picture("delay_ms=300");
  runFrames(1);
  world().destroyImmediate(gone);
  // Nothing is asserted; the check is that frames go on running after the sprite and its object
  // are gone.
  runFor(0.5);
}

TEST_F(RemoteImagesTest, TheSettingPointsAtTheLoopbackServerAndRefusesOtherPlainAddresses) {
  // The second argument allows environment overrides, but no variable is set yet, so the built-in
  // loopback addresses show.
  const ImageServiceConfig packaged = ImageServiceConfig::Load(world(), true);
  EXPECT_EQ(packaged.SamplePictureUrl(), "http://127.0.0.1:3000/images/sample.png");
  EXPECT_EQ(packaged.UploadUrl(), "http://127.0.0.1:3000/cgi-bin/env.cgi?post");
  EXPECT_FALSE(packaged.uploadEnabled) << "off unless asked for";

  struct Case {
    const char* what;
    const char* upload;  // INKTRAIL_UPLOAD_BASE_URL
    bool overridesAllowed;
    std::string uploadUrl;
    bool enabled;
  };
  const Case cases[] = {
      {"development build", "http://127.0.0.1:4000/", true, "http://127.0.0.1:4000/cgi-bin/env.cgi?post", true},
      {"release build", "http://127.0.0.1:4000", false, "http://127.0.0.1:3000/cgi-bin/env.cgi?post", false},
      {"plain http elsewhere", "http://example.com", true, "", false},
      {"a user part", "http://127.0.0.1:80@example.com", true, "", false},
      {"https elsewhere", "https://uploads.example.com", true, "https://uploads.example.com/cgi-bin/env.cgi?post",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv upload(ImageServiceConfig::UPLOAD_BASE_URL_ENV, c.upload);
    ScopedEnv images(ImageServiceConfig::IMAGES_BASE_URL_ENV, c.upload);
    const ImageServiceConfig config = ImageServiceConfig::Load(world(), c.overridesAllowed);
    EXPECT_EQ(config.UploadUrl(), c.uploadUrl);
    // An accepted upload address also switches uploads on; a refused or ignored one leaves them
    // off.
    EXPECT_EQ(config.uploadEnabled, c.enabled);
    // The images address gets the same value and must be accepted or emptied by the same rules.
    EXPECT_EQ(config.SamplePictureUrl().empty(), c.uploadUrl.empty());
  }
}

TEST_F(RemoteImagesTest, TheUploaderPostsTheScreenOnlyWhenUploadsAreOn) {
  // Off by default: nothing is sent, and the console says so.
  engine::SceneObject& off = world().createObject("UploaderOff");
  off.addComponent<ink::ImageUploader>();
  runFrames(3);
  EXPECT_TRUE(console().contains(engine::LogLevel::Info, "ImageUploader: uploads are off"));
  EXPECT_TRUE(uploads().empty());

  // Stays in force to the end of the test, so the later uploader is switched on as well.
  ScopedEnv address(ImageServiceConfig::UPLOAD_BASE_URL_ENV, server.baseUrl());
  engine::SceneObject& on = world().createObject("Uploader");
  auto& uploader = on.addComponent<ink::ImageUploader>();
  // Read before any frame has run: the address is settled when the component is added.
  EXPECT_EQ(uploader.API_URL, server.baseUrl() + "/cgi-bin/env.cgi?post");
  runFrames(1);
  // Noted now because runUntil() advances the frame counter; the post must carry the number of the
  // frame it captured.
  const int64_t frame = world().time().frameCount;
  ASSERT_TRUE(runUntil([&] { return console().contains(engine::LogLevel::Info, ink::ImageUploader::FINISHED); }));
  const auto received = uploads();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0]["frame_count"], frame);
  EXPECT_EQ(received[0]["filename"], "screenshot.png");
  // The server reports a path relative to its data folder, so the stored file can be opened and
  // compared with the screen size.
  const engine::RgbaImage png = engine::loadPngImage(tmp.path() / "data" / received[0]["file"].get<std::string>());
  EXPECT_EQ(png.width, engine().options().screenWidth);
  EXPECT_EQ(png.height, engine().options().screenHeight);

  // A post that fails writes the request's error.
  ASSERT_TRUE(server.stop().clean());
  // Drops the finished message of the successful upload, which the last check would otherwise
  // find.
  console().clear();
  world().createObject("Uploader2").addComponent<ink::ImageUploader>();
  // Uploads are still on but nobody listens, so the connection error must appear in the console.
  ASSERT_TRUE(runUntil([&] { return console().contains("Couldn't connect"); }));
  EXPECT_FALSE(console().contains(engine::LogLevel::Info, ink::ImageUploader::FINISHED));
}

}  // namespace
}  // namespace ui_kit_test

// The development server's picture routes and the screenshot upload, on the
// real process.
#include <gtest/gtest.h>

#include <httplib.h>

#include <nlohmann/json.hpp>

#include "engine/render/image_guard.h"
#include "engine/render/renderer.h"
#include "tests/support/devserver_process.h"
#include "tests/support/world_fixture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs one server process per test. The members depend on their order: the server's options read
// the paths of both folders, so the folders must be declared first, and as members die in reverse
// order the server object goes before the folders it uses.
class DevServerImages : public ::testing::Test {
 protected:
  // The files are in place before the server starts. A failed assertion here makes gtest skip the
  // test body, so no test talks to a server that did not come up.
  void SetUp() override {
    test::writeFile(images.path() / "sample.png", engine::encodePngImage(engine::RgbaImage::filled(3, 2, {9, 8, 7, 255})));
    test::writeFile(images.path() / "notes.txt", "plain text");
    test::writeFile(tmp.path() / "secret.png", "outside the folder");
    ASSERT_TRUE(server.start()) << server.error();
  }

  // Each call uses a client of its own, so no connection is carried over between requests. The
  // result is false when no reply came at all, which is why callers assert on it before they read
  // it.
  httplib::Result get(const std::string& target) {
    httplib::Client client(server.host(), server.port());
    return client.Get(target.c_str());
  }
  // httplib sends the items as multipart/form-data; each one is a field name, its content, a file
  // name and a content type.
  httplib::Result upload(const httplib::MultipartFormDataItems& items) {
    httplib::Client client(server.host(), server.port());
    return client.Post("/cgi-bin/env.cgi?post", items);
  }

  test::TempDir tmp{"ink-img"};
  test::TempDir images{"ink-img-dir"};
  test::DevServerProcess server{{.token = "abcde",
                                 .dataDir = tmp.path() / "data",
                                 .status = std::nullopt,
                                 .logFile = tmp.path() / "log",
                                 .extraArgs = {"--image-dir", images.path().string()}}};
};

TEST_F(DevServerImages, GeneratedPicturesAreRepeatableAndFaultsAreWhatTheirNamesSay) {
  auto a = get("/images/generated?width=40&height=30&seed=7");
  auto b = get("/images/generated?width=40&height=30&seed=7");
  auto c = get("/images/generated?width=40&height=30&seed=8");
  ASSERT_TRUE(a && b && c);
  ASSERT_EQ(a->status, 200);
  EXPECT_EQ(a->get_header_value("Content-Type"), "image/png");
  EXPECT_EQ(a->get_header_value("Cache-Control"), "no-store");
  EXPECT_EQ(a->body, b->body);
  EXPECT_NE(a->body, c->body);
  // Decoding proves that the bytes are a real picture. Width and height differ, so swapping them
  // would show.
  const engine::RgbaImage picture = engine::decodeImageBytes(a->body);
  EXPECT_EQ(picture.width, 40);
  EXPECT_EQ(picture.height, 30);

  struct Fault {
    const char* name;
    const char* refusal;  // what the image guard says of the bytes
  };
  for (const Fault f : {Fault{"not_image", "not a PNG or JPEG"}, Fault{"truncated", ""}, Fault{"huge", "65535"},
                        Fault{"empty", ""}}) {
    SCOPED_TRACE(f.name);
    auto r = get(std::string("/images/generated?fault=") + f.name);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << "faults come as a successful reply";
    // The same guard the engine offers for image bytes judges the reply, so a fault counts only if
    // that guard refuses it.
    const engine::ImageCheck check = engine::checkImageBytes(r->body);
    EXPECT_FALSE(check);
    EXPECT_NE(check.error.find(f.refusal), std::string::npos) << check.error;
  }
}

TEST_F(DevServerImages, ParametersOutOfRangeAndNamesOutsideTheFolderAreRefused) {
  struct Case {
    const char* target;
    int status;
  };
  // Several cases sit just past a limit, such as width 0 and 2049. "1x" must not be read as 1, and
  // a repeated parameter is refused rather than one value being picked. "%2F" decodes to a slash,
  // so that name tries to leave the folder and gets 400, while a well-formed name without a file
  // gets 404.
  for (const Case c : {Case{"/images/generated?width=0", 400}, Case{"/images/generated?width=2049", 400},
                       Case{"/images/generated?height=1x", 400}, Case{"/images/generated?seed=-1", 400},
                       Case{"/images/generated?width=4&width=5", 400}, Case{"/images/generated?fault=slow", 400},
                       Case{"/images/generated?delay_ms=10001", 400}, Case{"/images/file", 400},
                       Case{"/images/file?name=..%2Fsecret.png", 400}, Case{"/images/file?name=.hidden", 400},
                       Case{"/images/file?name=missing.png", 404}, Case{"/images/file?name=notes.txt", 200},
                       Case{"/images/file?name=sample.png", 200}, Case{"/images/sample.png", 200}}) {
    SCOPED_TRACE(c.target);
    auto r = get(c.target);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status) << r->body;
    // Only the notes.txt case gets here: a file that is no picture goes out with the generic
    // binary type and its bytes unchanged.
    if (c.status == 200 && std::string(c.target).find("notes") != std::string::npos) {
      EXPECT_EQ(r->get_header_value("Content-Type"), "application/octet-stream");
      EXPECT_EQ(r->body, "plain text");
    }
  }
  // The folder's sample.png is the sample picture.
  auto sample = get("/images/sample.png");
  ASSERT_TRUE(sample);
  EXPECT_EQ(engine::decodeImageBytes(sample->body).width, 3);
}

TEST_F(DevServerImages, AnUploadIsStoredWithItsRecordAndMalformedOnesAreRefused) {
  const std::string png = engine::encodePngImage(engine::RgbaImage::filled(5, 4, {1, 2, 3, 255}), false);
  auto ok = upload({{"frameCount", "12", "", ""}, {"fileUpload", png, "shot one.png", "image/png"}});
  ASSERT_TRUE(ok);
  ASSERT_EQ(ok->status, 200) << ok->body;
  // Both sides are parsed before the comparison, so spacing and key order in the reply do not
  // matter.
  EXPECT_EQ(json::parse(ok->body), json::parse(R"({"success": 1, "file": "uploads/1.png", "bytes": )" +
                                               std::to_string(png.size()) + "}"));
  EXPECT_EQ(test::readFile(tmp.path() / "data" / "uploads" / "1.png"), png);

  struct Case {
    const char* what;
    httplib::MultipartFormDataItems items;
  };
  // Each entry breaks one thing in an otherwise good upload. The last one is called a PNG by its
  // name and its type, so only a look at the bytes can refuse it.
  const Case refused[] = {
      {"no file", {{"frameCount", "3", "", ""}}},
      {"no frame count", {{"fileUpload", png, "a.png", "image/png"}}},
      {"a negative frame count", {{"frameCount", "-1", "", ""}, {"fileUpload", png, "a.png", "image/png"}}},
      {"two files",
       {{"frameCount", "3", "", ""}, {"fileUpload", png, "a.png", "image/png"}, {"fileUpload", png, "b.png", "image/png"}}},
      {"not a PNG", {{"frameCount", "3", "", ""}, {"fileUpload", "GIF89a...", "a.png", "image/png"}}},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    auto r = upload(c.items);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400) << r->body;
  }
  // A URL-encoded body is the wrong kind of request rather than a bad upload, hence 415 and not
  // 400.
  httplib::Client client(server.host(), server.port());
  auto plain = client.Post("/cgi-bin/env.cgi?post", "frameCount=3", "application/x-www-form-urlencoded");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->status, 415);

  // Getting number 2 shows that the refused uploads used up no numbers.
  auto second = upload({{"frameCount", "40", "", ""}, {"fileUpload", png, "x/../y.png", "image/png"}});
  ASSERT_TRUE(second);
  EXPECT_EQ(json::parse(second->body)["file"], "uploads/2.png");
  auto received = get("/uploads/received");
  ASSERT_TRUE(received);
  const json data = json::parse(received->body)["data"];
  ASSERT_EQ(data.size(), 2u) << "refused uploads leave no record";
  EXPECT_EQ(data[0]["frame_count"], 12);
  // Stored names are cleaned: a space becomes an underscore, and so does each slash, while dots
  // stay, so "x/../y.png" is listed as "x_.._y.png". The file on disk is named by its number
  // instead.
  EXPECT_EQ(data[0]["filename"], "shot_one.png");
  EXPECT_EQ(data[1]["filename"], "x_.._y.png");
  EXPECT_EQ(data[1]["bytes"], png.size());
  EXPECT_FALSE(fs::exists(tmp.path() / "data" / "uploads" / "3.png"));

  // Numbering goes on after a restart.
  ASSERT_TRUE(server.stop().clean());
  ASSERT_TRUE(server.start()) << server.error();
  // The new process remembers nothing of the old one, so number 3 has to come from what the data
  // folder holds.
  auto third = upload({{"frameCount", "0", "", ""}, {"fileUpload", png, "s.png", "image/png"}});
  ASSERT_TRUE(third);
  EXPECT_EQ(json::parse(third->body)["file"], "uploads/3.png");
}

}  // namespace

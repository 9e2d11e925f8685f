/*
 * Captures the screen once and posts it as a multipart form. start() launches the UploadPNG()
 * routine, which checks the configuration, captures, builds the body with MakeForm(), sends it and
 * waits for the reply. m_Request holds the request id while the post is under way, which is what
 * uploading() reports and onDestroy() cancels.
 */
#include "ui/image_uploader.h"

#include <memory>
#include <optional>
#include <random>
#include <utility>

#include "engine/base/console.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "engine/net/http_client.h"
#include "ui/image_service_config.h"
#include "ui/screen_capture.h"

namespace ink {

ImageUploader::Form ImageUploader::MakeForm(int64_t frameCount, std::string_view png) {
  // A boundary that cannot occur in the text part and is vanishingly
  // unlikely in the PNG; it is checked against the bytes anyway.
  std::mt19937_64 rng(std::random_device{}());
  std::string boundary;
  do {
    boundary = "----InkTrailForm" + std::to_string(rng());
  } while (png.find(boundary) != std::string_view::npos);
  Form form;
  form.contentType = "multipart/form-data; boundary=" + boundary;
  std::string& b = form.body;
  // The extra 512 bytes leave room for the boundaries and part headers, so that appending a large
  // picture need not reallocate the body.
  b.reserve(png.size() + 512);
  // Each part opens with "--" and the boundary, and the closing line adds a second "--" at its
  // end. The blank line (two CRLFs) separates a part's headers from its content; the CRLF before a
  // boundary belongs to the boundary, not to the PNG data.
  b += "--" + boundary + "\r\n";
  b += "Content-Disposition: form-data; name=\"frameCount\"\r\n\r\n";
  b += std::to_string(frameCount) + "\r\n";
  b += "--" + boundary + "\r\n";
  b += "Content-Disposition: form-data; name=\"fileUpload\"; filename=\"screenshot.png\"\r\n";
  b += "Content-Type: image/png\r\n\r\n";
  b.append(png);
  b += "\r\n--" + boundary + "--\r\n";
  return form;
}

// Fills the field for display only; UploadPNG() loads the configuration again and takes the
// address from there.
void ImageUploader::awake() { API_URL = ImageServiceConfig::Load(world()).UploadUrl(); }

void ImageUploader::start() { startRoutine(UploadPNG(), "upload"); }

// Drops a post still under way, since the routine that waits for its answer ends with the
// component.
void ImageUploader::onDestroy() {
  if (m_Request != 0) {
    if (auto* http = world().service<engine::HttpClient>()) http->cancel(m_Request);
    m_Request = 0;
  }
}

engine::Routine ImageUploader::UploadPNG() {
  // Waits until the frame has been drawn, so that the read below finds a complete picture.
  co_await engine::EndOfFrame{};
  const ImageServiceConfig config = ImageServiceConfig::Load(world());
  if (!config.uploadEnabled) {
    engine::console::info(
        "ImageUploader: uploads are off (a development build with UploadEnabled in BuildConfig/ImageServiceConfig, "
        "or INKTRAIL_UPLOAD_BASE_URL, turns them on); nothing sent");
    co_return;
  }
  auto* http = world().service<engine::HttpClient>();
  std::string png;
  if (TexturePtr shot = ScreenCapture::ReadScreen(world())) png = shot->EncodeToPNG(false);  // the texture goes here
  if (!http || png.empty()) {
    engine::console::warning(std::string("ImageUploader: ") + (http ? "no screen to capture" : "no HTTP client"));
    co_return;
  }
  Form form = MakeForm(world().time().frameCount, png);
  // The form body has its own copy of the bytes; this frees the first one before the wait for the
  // network.
  png = std::string();
  engine::HttpRequest request;
  request.method = "POST";
  request.url = config.UploadUrl();
  request.headers = {{"Content-Type", form.contentType}};
  request.body = std::move(form.body);
  request.maxBodyBytes = 64 << 10;  // the server's answer is a short text
  // Shared between the routine and the completion handler, so the handler has a valid place to
  // write even if the routine is gone by then. It captures no pointer to the component.
  auto reply = std::make_shared<std::optional<engine::HttpResponse>>();
  m_Request = http->send(std::move(request), [reply](engine::HttpResponse response) { *reply = std::move(response); });
  // A named awaitable: GCC 12 mishandles a temporary with non-trivial
  // captures inside a co_await expression (it is destroyed twice).
  engine::WaitUntil answered{[reply] { return reply->has_value(); }};
  co_await answered;
  // Cleared before the result is reported, so that a later onDestroy() does not cancel a finished
  // request.
  m_Request = 0;
  const engine::HttpResponse& response = **reply;
  // ok() does not cover the HTTP status, so a completed transfer with status 404 goes to the next
  // branch.
  if (!response.ok()) {
    engine::console::info(response.error);
  } else if (response.status < 200 || response.status >= 300) {
    engine::console::warning("HTTP " + std::to_string(response.status));
  } else {
    engine::console::info(FINISHED);
  }
}

void RegisterImageUploader(engine::ComponentRegistry& registry) {
  registry.add<ImageUploader>("ImageUploader").field("API_URL", &ImageUploader::API_URL);
}

}  // namespace ink

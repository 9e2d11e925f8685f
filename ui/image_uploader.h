#pragma once
// ImageUploader: a development component that uploads a screenshot of the
// screen to the development server when it starts.
//
// At the end of its first frame it reads the screen (24-bit RGB), encodes
// it as PNG and posts a form (multipart/form-data) to the development
// endpoint, ImageServiceConfig::UploadUrl() (the development server's
// "/cgi-bin/env.cgi?post" on the loopback host by default), with the field
// "frameCount" (the engine's frame counter as text) and the file field
// "fileUpload" (the PNG bytes, file name "screenshot.png", image/png). When
// the post is done it writes the request's error text, or "Finished
// Uploading Screenshot" when there is none, to the engine console. A reply
// status outside 2xx counts as an error ("HTTP <status>").
//
// It sends nothing unless uploads are enabled (ImageServiceConfig: a
// development build and an explicit setting or address); otherwise it says
// so once on the console. API_URL shows the address the upload goes to;
// the upload always goes to the configured address, whatever the field
// holds.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/component.h"

namespace engine {
class ComponentRegistry;
}

namespace ink {

class ImageUploader : public engine::Component {
 public:
  std::string_view typeName() const override { return "ImageUploader"; }

  static constexpr const char* FINISHED = "Finished Uploading Screenshot";

  std::string API_URL;  // the configured development endpoint (shown, not read)

  // The body of the form post and its Content-Type.
  struct Form {
    std::string contentType;
    std::string body;
  };
  static Form MakeForm(int64_t frameCount, std::string_view png);

  bool uploading() const { return m_Request != 0; }

 protected:
  void awake() override;
  void start() override;
  void onDestroy() override;

 private:
  engine::Routine UploadPNG();

  uint64_t m_Request = 0;
};

void RegisterImageUploader(engine::ComponentRegistry& registry);

}  // namespace ink

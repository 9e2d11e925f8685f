#pragma once
// FirebaseRemoteConfigTrigger: brings a fetch completion that arrives on a
// client thread back to the main thread. The completion sets the flag
// (from any thread); every frame the trigger checks it on the main thread
// and, when set, clears it and calls MyFirebase::OnFetchDataComplete on the
// registered instance (nothing when there is none).
//
// The flag is shared: a completion holds it for as long as it needs, so
// it may run after the trigger is gone (the flag is then read by nobody).

#include <atomic>
#include <memory>

#include "engine/core/component.h"

namespace ink {

class FirebaseRemoteConfigTrigger : public engine::Component {
 public:
  // Set from any thread; read and cleared on the main thread.
  const std::shared_ptr<std::atomic<bool>> isFetchedData = std::make_shared<std::atomic<bool>>(false);

  std::string_view typeName() const override { return "FirebaseRemoteConfigTrigger"; }

 protected:
  void update() override;
};

}  // namespace ink

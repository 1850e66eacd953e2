#pragma once
// SDL's video for the process, started on the desktop the environment names,
// so that each window that opens and closes does not start it anew.

#include <string>

namespace qel {

class SdlVideo {
 public:
  SdlVideo() = default;
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
  ~SdlVideo();
  // False, with the reason, when no desktop can be had.
  bool Start(std::string& error);

 private:
  bool started_ = false;
};

}  // namespace qel

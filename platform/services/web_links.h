// Web links and sharing: opening a web address in the device's browser and handing a text to
// the device's share sheet. An engine module (`WebLinks()` from game code). Headless, nothing
// leaves the process: every request is told to the listeners (the sim prints them) and kept in
// `requests()`. A backend (the window, a phone) sets `openUrl` and `share`; with none set the
// request counts as handled headless.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace hp {

class Runtime;

struct LinkRequest {
  enum class Kind { Url, Share };
  Kind kind = Kind::Url;
  std::string text;  // the address, or the shared text
  bool ok = true;    // the backend took it
};

class WebLinks {
 public:
  explicit WebLinks(Runtime&) {}

  // Only http and https addresses are opened: a configured string is not a way to start
  // another program on the device.
  [[nodiscard]] bool OpenURL(const std::string& url);
  [[nodiscard]] bool Share(const std::string& text);

  // Device backends; each returns whether the device took the request.
  std::function<bool(const std::string&)> openUrl;
  std::function<bool(const std::string&)> share;
  // Where a share goes: true for the desktop and headless forms, which copy the text to the
  // clipboard (the game then says "Link copied"); a phone's backend opens its share sheet.
  bool shareCopiesToClipboard = true;
  // Told about every request, after the backend (the sim prints them; the window shows a note).
  std::vector<std::function<void(const LinkRequest&)>> listeners;

  const std::vector<LinkRequest>& requests() const { return requests_; }

  // An address the device may open: http or https, with a host, and no spaces or control
  // characters.
  static bool IsWebAddress(const std::string& url);

 private:
  void Tell(LinkRequest r);
  std::vector<LinkRequest> requests_;
};

WebLinks& Links();

}  // namespace hp

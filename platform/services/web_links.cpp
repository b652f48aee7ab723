// Web links and sharing, with their headless twin.
#include "platform/services/web_links.h"

#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace hp {

bool WebLinks::IsWebAddress(const std::string& url) {
  std::size_t rest = 0;
  if (url.rfind("https://", 0) == 0)
    rest = 8;
  else if (url.rfind("http://", 0) == 0)
    rest = 7;
  else
    return false;
  if (url.size() <= rest || url[rest] == '/') return false;
  // Unsigned, so that the bytes of non-ASCII characters do not turn negative and count as control
  // characters.
  for (unsigned char ch : url)
    if (ch <= 0x20 || ch == 0x7f) return false;
  return true;
}

bool WebLinks::OpenURL(const std::string& url) {
  if (!IsWebAddress(url)) {
    Log::Error("not opening \"" + url + "\": only http and https addresses are opened");
    return false;
  }
  bool ok = openUrl ? openUrl(url) : true;
  if (!ok) Log::Warning("the device could not open " + url);
  // Reached when the backend fails too, with ok false; a refused address returns earlier and is
  // not recorded.
  Tell({LinkRequest::Kind::Url, url, ok});
  return ok;
}

bool WebLinks::Share(const std::string& text) {
  if (text.empty()) {
    Log::Warning("nothing to share: the share text is empty");
    return false;
  }
  bool ok = share ? share(text) : true;
  if (!ok) Log::Warning("the device could not share the link");
  Tell({LinkRequest::Kind::Share, text, ok});
  return ok;
}

void WebLinks::Tell(LinkRequest r) {
  requests_.push_back(r);
  for (auto& l : listeners) l(requests_.back());
}

WebLinks& Links() { return Runtime::Current().Module<WebLinks>(); }

}  // namespace hp

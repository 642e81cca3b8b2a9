#include "services/channel/canonical_path.h"

namespace korvalix {

Text CanonicalPath::text() const {
  Text result;
  result += static_cast<char>('@' + drive);
  result += ':';
  if (components.empty()) result += lastSeparator;
  for (const PathComponent& component : components) {
    result += component.separator;
    result += component.name;
  }
  if (endsInSeparator && !components.empty()) result += lastSeparator;
  return result;
}

}  // namespace korvalix

// Without Qt's D-Bus module there are no suspend and resume notices.
#include "platform/qt/power_watch.h"

namespace platform::qt {

bool PowerWatch::start() {
    return false;
}
void PowerWatch::prepare_for_sleep(bool) {}

}  // namespace platform::qt

#include "wbkit/base/app_state.h"

app_ui_state& app_ui() {
    static app_ui_state state;
    return state;
}

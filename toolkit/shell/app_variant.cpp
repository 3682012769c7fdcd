#include "toolkit/shell/app_variant.h"

namespace {
app_variant g_variant;
}

const app_variant& app_var() {
    return g_variant;
}

void app_set_variant(const app_variant& variant) {
    g_variant = variant;
}

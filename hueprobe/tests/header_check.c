/* The public header as strict C. */
#include "hueprobe/hueprobe.h"

int main(void) {
    if (WM_HPR_PEN_DATA != 1140) return 1;
    if (HPRStartReadData(0) != -1) return 2;
    if (HPRStopReadData() != 1) return 3;
    return 0;
}

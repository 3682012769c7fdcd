#include "board/board_services.h"

namespace board {

board_services& board_app() {
    static board_services services;
    return services;
}

}  // namespace board

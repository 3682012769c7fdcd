// The midpoint circle walk with error-term coverage, shared by the trace and region edge walks.
#include <cstdlib>

namespace raster {

// The eight mirror images of a point (px, py) of the first octant about the axes and the diagonals, and
// the four about the axes alone, each as put(ox, oy), in the order the samples are wanted.
template <typename Put>
void circle_mirror8(int px, int py, Put&& put) {
    const int offsets[8][2] = {{px, py},   {py, px},   {py, -px}, {px, -py},
                               {-px, -py}, {-py, -px}, {-py, px}, {-px, py}};
    for (const auto& o : offsets) put(o[0], o[1]);
}
template <typename Put>
void circle_mirror4(int px, int py, Put&& put) {
    const int offsets[4][2] = {{px, py}, {-px, py}, {px, -py}, {-px, -py}};
    for (const auto& o : offsets) put(o[0], o[1]);
}

template <typename Plot8>
CircleClosing circle_walk(int r, float g, Plot8&& plot8) {
    int x = 0, y = r;
    int d = 1 - r, e = 0;  // e is always x^2 + y^2 - r^2
    int inc_e = 3, inc_se = 5 - 2 * r;
    if (r >= 4) {
        for (;;) {
            const bool move_down = d >= 0;
            ++x;
            if (move_down) {
                e -= 2 * y - 1;
                --y;
            }
            e += 2 * x - 1;
            plot8(x, y, 1.0f - g * float(std::abs(e)));
            d += move_down ? inc_se : inc_e;
            plot8(x, y + 1, 1.0f - g * float(e + 2 * y + 1));
            plot8(x, y - 1, 1.0f + g * float(e - 2 * y + 1));
            if (x >= y - 3) break;
            inc_se += move_down ? 4 : 2;
            inc_e += 2;
        }
    }
    CircleClosing c;
    c.y1 = y - (d >= 0 ? 1 : 0);
    c.x1 = x + 1;
    const int e1 = (d < 0 ? e : e - 2 * y + 1) + 2 * x + 1;
    c.dn = 1.0f + g * float(e1 - 2 * c.y1 + 1);
    c.up = 1.0f - g * float(e1 + 2 * c.y1 + 1);
    c.side = 1.0f - g * float(e1 + 2 * c.x1 + 1);
    c.mid = 1.0f - g * float(std::abs(e1));
    return c;
}

// The three-case closing near the diagonal of a full circle or an arc (region sectors close in two).
template <typename Plot4, typename Plot8>
void circle_close(const CircleClosing& c, Plot4&& plot4, Plot8&& plot8) {
    if (c.x1 == c.y1) {
        plot4(c.x1, c.x1, c.mid);
        plot8(c.x1, c.y1 + 1, c.up);
    } else if (c.y1 == c.x1 + 1) {
        plot4(c.x1, c.x1, c.dn);
        plot4(c.y1, c.y1, c.side);
        plot8(c.x1, c.y1, c.mid);
        plot8(c.x1, c.y1 + 1, c.up);
    } else {
        plot4(c.x1, c.x1, c.dn);
        plot4(c.y1, c.y1, c.side);
        plot4(c.x1 + 1, c.x1 + 1, c.dn);
        plot8(c.x1, c.y1, c.mid);
        plot8(c.x1, c.y1 + 1, c.up);
        plot8(c.x1, c.y1 - 1, c.mid / 2.0f);
    }
}

}  // namespace raster

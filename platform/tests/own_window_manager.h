#pragma once
// A window manager of the test's own on a display shared with other tests. The display is started
// without resets (a reset refuses whoever connects meanwhile), so what the manager leaves on the root
// window would outlive it: a stale active window or manager check that the next test would believe.

#include <xcb/xcb.h>

#include <QProcess>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace test_support {

class OwnWindowManager {
public:
    explicit OwnWindowManager(const QString& program = QStringLiteral("openbox")) {
        m_c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_c)) return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        m_before = root_properties();
        m_wm.start(program, {});
        m_wm.waitForStarted(2000);
    }
    ~OwnWindowManager() {
        if (m_wm.state() != QProcess::NotRunning) {
            m_wm.terminate();
            if (!m_wm.waitForFinished(2000)) m_wm.kill();
            m_wm.waitForFinished(2000);
        }
        if (m_root) {
            for (const xcb_atom_t a : root_properties()) {
                if (std::find(m_before.begin(), m_before.end(), a) == m_before.end())
                    xcb_delete_property(m_c, m_root, a);
            }
            std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
        }
        xcb_disconnect(m_c);
    }
    OwnWindowManager(const OwnWindowManager&) = delete;
    OwnWindowManager& operator=(const OwnWindowManager&) = delete;

private:
    std::vector<xcb_atom_t> root_properties() {
        std::vector<xcb_atom_t> atoms;
        xcb_list_properties_reply_t* r =
            xcb_list_properties_reply(m_c, xcb_list_properties(m_c, m_root), nullptr);
        if (!r) return atoms;
        const xcb_atom_t* a = xcb_list_properties_atoms(r);
        atoms.assign(a, a + xcb_list_properties_atoms_length(r));
        std::free(r);
        return atoms;
    }

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = 0;
    std::vector<xcb_atom_t> m_before;
    QProcess m_wm;
};

}  // namespace test_support

#pragma once
// The About box's window: a modal dialog with the program's name, a second line, the version, the
// device line and an OK button, its texts shown as plain text. Its opacity is set from outside (the
// fading steps), and a hidden button starts the fade-out.

#include <functional>
#include <memory>
#include <string>

namespace platform::qt {

struct AboutWindowTexts {
    std::u16string title;
    std::u16string program;
    std::u16string copyright;
    std::u16string ok;
    std::u16string version;
    std::u16string device;
};

class AboutWindow {
public:
    explicit AboutWindow(const AboutWindowTexts& texts);
    ~AboutWindow();
    AboutWindow(const AboutWindow&) = delete;
    AboutWindow& operator=(const AboutWindow&) = delete;

    // Run once the window exists, before it is first drawn (the fade's first step).
    std::function<void()> on_created;
    // The hidden button (command 1044).
    std::function<void()> on_fade_out;

    void set_alpha(int alpha);  // 0..255
    double opacity() const;
    void flush();  // lets the window draw now
    void end(int code);
    int exec();   // modal; the code given to end, 0 when closed otherwise
    void show();  // modeless, for looking at it

    // The text of a control by its id (1018, 1019, 1020, 1039, 1 for OK); empty for an unknown id.
    std::u16string text(int control_id) const;
    bool rich_text_anywhere() const;  // false: every label shows plain text
    void click(int control_id);
    std::u16string title() const;
    bool visible() const;
    // The box being shown, null when none (there is one at a time).
    static AboutWindow* shown();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace platform::qt

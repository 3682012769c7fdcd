#pragma once
// The older whiteboard program on the shell: its variant, and its command line on the running
// program's single-instance channel.

#include <memory>
#include <string>

#include "inkmere/instance_options.h"
#include "platform/whiteboard/wb_platform.h"
#include "toolkit/shell/app_variant.h"

// The channel of the class on the system's single-instance service. A close that the running
// program agreed to returns once that program has let go of the class, so a start that follows
// can take it.
class system_instance_channel final : public instance_channel {
public:
    system_instance_channel(platform::wb::System& system, const std::string& window_class);
    bool find() override;
    void send(std::uint32_t msg, std::uintptr_t wparam) override;

private:
    std::unique_ptr<platform::wb::SingleInstance> m_instance;
};

app_variant inkmere_variant();
// The shell's command-line hook: the options on the system's channel; the start mode goes into the
// variant.
int inkmere_parse_command_line(const std::string& text);
// The whole run of the program, as app_main: 0 on a normal end, 1 when the start ends.
int inkmere_main(platform::wb::System& system, const std::string& command_line);

#pragma once
// The older whiteboard program on the shell: its variant, and its command line on the running
// program's single-instance channel.

#include <cstdint>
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

// The undo budget from the physical memory: total steps 4 up to 256 MB, one more for every further
// 64 MB, at most 6; 3 steps per page. The total is never below the per-page steps.
struct undo_budget {
    int total_limit = 0;
    int capacity = 0;
};
undo_budget inkmere_undo_budget(std::uint64_t physical_bytes);

app_variant inkmere_variant();
// The shell's command-line hook: the options on the system's channel; the start mode goes into the
// variant.
int inkmere_parse_command_line(const std::string& text);
// The variant and the board of the program, for the shell's start.
void inkmere_install();
// The whole run of the program, as app_main: 0 on a normal end, 1 when the start ends.
int inkmere_main(platform::wb::System& system, const std::string& command_line);

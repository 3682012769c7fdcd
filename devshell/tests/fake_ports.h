#pragma once
// Recorders standing in for the main dialog's ports.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "devshell/shell_ports.h"

namespace devshell {

struct FakeTray final : TrayPort {
    std::vector<TrayUpdate> updates;
    int fail_next = 0;  // attempts to refuse
    int removed = 0;
    std::vector<TrayMenu> menus;
    int choice = 0;
    bool add(const TrayUpdate& u) override { return take(u); }
    bool modify(const TrayUpdate& u) override { return take(u); }
    void remove() override { ++removed; }
    int show_menu(const TrayMenu& menu) override {
        menus.push_back(menu);
        return choice;
    }
    bool take(const TrayUpdate& u) {
        if (fail_next > 0) {
            --fail_next;
            return false;
        }
        updates.push_back(u);
        return true;
    }
};

struct FakeDevice final : DevicePort {
    std::deque<int> results;  // of OpenAndPrepare, in order; then 1
    std::vector<std::string> calls;
    int open_result = 0;
    int restart_result = 1;
    bool present = true;
    bool threads = false;
    std::function<void()> on_prepare;
    int OpenAndPrepare() override {
        calls.push_back("prepare");
        if (on_prepare) on_prepare();
        if (results.empty()) return 1;
        const int r = results.front();
        results.pop_front();
        return r;
    }
    int RestartDevice() override {
        calls.push_back("restart");
        return restart_result;
    }
    void Recalibrate() override { calls.push_back("recalibrate"); }
    void RemapUserArea() override { calls.push_back("remap"); }
    int Open() override {
        calls.push_back("open");
        return open_result;
    }
    void ClosePort() override { calls.push_back("close"); }
    bool IsDevicePresent() override { return present; }
    bool ThreadsRunning() override { return threads; }
    void StopThreads() override { calls.push_back("stop"); }
    void Reopen() override { calls.push_back("reopen"); }
    void SetForceOpen() override { calls.push_back("force"); }
    void RunAlignment() override { calls.push_back("align"); }
    bool AlignmentWindowOpen() override { return false; }
    void CloseAlignmentWindow() override { calls.push_back("close-align"); }
};

struct FakeProcesses final : ProcessPort {
    bool start_ok = true;
    bool started = false;
    bool running = false;
    bool ended = false;
    std::vector<std::vector<std::string>> programs;
    std::vector<std::filesystem::path> documents;
    std::vector<std::string> on_path;
    bool start_whiteboard(const std::filesystem::path&) override {
        started = running = start_ok;
        return start_ok;
    }
    bool whiteboard_started() const override { return started; }
    bool whiteboard_running() override { return running; }
    void end_whiteboard() override {
        ended = true;
        running = false;
    }
    bool start_program(const std::string& program, const std::vector<std::string>& args) override {
        std::vector<std::string> line{program};
        line.insert(line.end(), args.begin(), args.end());
        programs.push_back(line);
        return true;
    }
    bool open_document(const std::filesystem::path& f) override {
        documents.push_back(f);
        return true;
    }
    std::string find_program(const std::string& name) override {
        for (const auto& p : on_path)
            if (p == name) return "/usr/bin/" + name;
        return {};
    }
};

struct FakeAutostart final : AutostartPort {
    bool ok = true;
    std::vector<std::string> calls;
    bool add(const std::filesystem::path& p) override {
        calls.push_back("add " + p.filename().string());
        return ok;
    }
    bool remove() override {
        calls.push_back("remove");
        return ok;
    }
};

struct FakeDialogs final : DialogPort {
    int abouts = 0;
    void about() override { ++abouts; }
};

}  // namespace devshell

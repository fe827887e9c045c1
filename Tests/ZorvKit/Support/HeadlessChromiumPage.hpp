#pragma once

#include "Support/TestEnvironment.hpp"

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace zorv::testing {

// A fixture page run once in headless Chromium. Steps run in the order they were added, while the
// page is parsed after the fixture's elements: a built page script pushes its parsed answer onto the
// page's result list, a probe pushes the value of a test's own expression, and plain JavaScript runs
// in between. `results()` loads the page, lets the page's clock run (timers included), and returns
// the result list. A step whose script does not even parse pushes nothing, and a thrown error is
// pushed as {"pageError": message}.
class HeadlessChromiumPage {
public:
    explicit HeadlessChromiumPage(std::string fixtureBody, std::string title = "Fixture")
        : fixture_(std::move(fixtureBody)), title_(std::move(title)) {}

    // A built script, loaded from a file of its own as the host would evaluate it.
    void run(const std::string& script) { steps_.push_back(fileStep(pushAnswer(script))); }
    // A built script written straight into an HTML script element.
    void runInline(const std::string& script) { steps_.push_back("<script>" + pushAnswer(script) + "</script>\n"); }
    void javaScript(const std::string& code) { steps_.push_back(fileStep(guarded(code))); }
    void probe(const std::string& expression) { javaScript("window.__zorvResults.push(" + expression + ");"); }
    void probeAfter(int milliseconds, const std::string& expression) {
        javaScript("setTimeout(() => { window.__zorvResults.push(" + expression + "); }, " +
                   std::to_string(milliseconds) + ");");
    }

    nlohmann::json results(int virtualMilliseconds = 100) {
        const auto page = folder_ / "page.html";
        std::ofstream(page) << document(virtualMilliseconds);
        const std::string command = "chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run "
                                    "--disable-background-networking --disable-component-update --disable-sync "
                                    "--user-data-dir='" +
                                    (folder_ / "profile").string() +
                                    "' --virtual-time-budget=" + std::to_string(virtualMilliseconds + 1000) +
                                    " --dump-dom 'file://" + page.string() + "' 2>/dev/null";
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
        if (!pipe) {
            return nullptr;
        }
        std::string dom;
        std::array<char, 4096> buffer{};
        while (auto read = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) {
            dom.append(buffer.data(), read);
        }
        const std::string open = "<pre id=\"__zorvResults\">";
        const auto start = dom.find(open);
        const auto end = dom.find("</pre>", start);
        if (start == std::string::npos || end == std::string::npos) {
            return nullptr;
        }
        return nlohmann::json::parse(unescaped(dom.substr(start + open.size(), end - start - open.size())), nullptr,
                                     false);
    }

private:
    static std::string pushAnswer(std::string script) {
        if (!script.empty() && script.back() == ';') {
            script.pop_back();
        }
        return guarded("window.__zorvResults.push(JSON.parse(" + script + "));");
    }
    static std::string guarded(const std::string& code) {
        return "try {\n" + code + "\n} catch (e) { window.__zorvResults.push({ pageError: String(e) }); }";
    }
    std::string fileStep(const std::string& code) {
        const auto name = "step" + std::to_string(steps_.size()) + ".js";
        std::ofstream(folder_ / name) << code;
        return "<script src=\"" + name + "\"></script>\n";
    }
    std::string document(int virtualMilliseconds) const {
        std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title_ +
                           "</title></head><body>\n" + fixture_ +
                           "\n<pre id=\"__zorvResults\"></pre>\n<script>window.__zorvResults = [];</script>\n";
        for (const auto& step : steps_) {
            html += step;
        }
        html += "<script>setTimeout(() => { document.getElementById('__zorvResults').textContent = "
                "JSON.stringify(window.__zorvResults); }, " +
                std::to_string(virtualMilliseconds) + ");</script>\n</body></html>\n";
        return html;
    }
    static std::string unescaped(std::string text) {
        const std::vector<std::pair<std::string, std::string>> entities = {
            {"&lt;", "<"}, {"&gt;", ">"}, {"&nbsp;", "\u00a0"}, {"&amp;", "&"}};
        for (const auto& [entity, character] : entities) {
            for (auto at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
                text.replace(at, entity.size(), character);
            }
        }
        return text;
    }

    TemporaryFolder folder_;
    std::string fixture_;
    std::string title_;
    std::vector<std::string> steps_;
};

} // namespace zorv::testing

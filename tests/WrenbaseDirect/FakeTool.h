#pragma once

#include "Support/TempDir.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace TestSupport {

// A small executable that stands in for a system tool: it appends its arguments (joined by spaces) as one
// line to its log, then answers the first response whose arguments match with the recorded output and exit
// status. Unknown arguments exit with 1.
struct FakeTool {
    struct Response {
        std::string arguments; // all arguments joined by single spaces
        std::string output;
        int status = 0;
    };

    std::filesystem::path path;
    std::filesystem::path log;

    FakeTool(const std::filesystem::path& folder, const std::string& name,
             const std::vector<Response>& responses)
        : path(folder / name), log(folder / (name + ".log")) {
        std::string script = "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + log.native() + "'\ncase \"$*\" in\n";
        for (std::size_t i = 0; i < responses.size(); ++i) {
            auto output = folder / (name + ".out" + std::to_string(i));
            writeFile(output, responses[i].output);
            script += "'" + responses[i].arguments + "') cat '" + output.native() + "'; exit " +
                      std::to_string(responses[i].status) + ";;\n";
        }
        script += "esac\nexit 1\n";
        writeFile(path, script);
        ::chmod(path.c_str(), 0755);
    }

    // The logged calls, one per run.
    std::vector<std::string> calls() const {
        std::vector<std::string> lines;
        std::string text = readFile(log);
        std::size_t start = 0;
        while (start < text.size()) {
            auto end = text.find('\n', start);
            lines.push_back(text.substr(start, end - start));
            start = end == std::string::npos ? text.size() : end + 1;
        }
        return lines;
    }
};

} // namespace TestSupport

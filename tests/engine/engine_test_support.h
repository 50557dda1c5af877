// Helpers for the engine's unit tests: a private temporary directory and dictionary files.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/search/search_context.h"

// A fresh directory under the test temporary directory, removed with its files at the end.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = ::testing::TempDir() + "pellix-engine-XXXXXX";
        char *made = mkdtemp(&pattern[0]);
        if (made == nullptr) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~ScratchDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }

    const std::string &path() const { return path_; }

    // Writes bytes as they are (binary) and returns the file's path.
    std::string write(const std::string &name, const std::string &bytes) const {
        std::string file = path_ + "/" + name;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
        return file;
    }

private:
    std::string path_;
};

// A context with `bytes` loaded as its dictionary.
class LoadedContext {
public:
    explicit LoadedContext(const std::string &bytes) {
        std::string file = dir_.write("dict.txt", bytes);
        const char *message = context.loadDictionary(file.c_str());
        EXPECT_EQ(message, nullptr) << message;
    }

    // The recorded hits as "header|definition" lines joined by newlines.
    std::string hits() {
        std::string all;
        for (const Hit &h : context.hits())
            all += std::string(h.header, h.headerLength) + "|" + std::string(h.definition, h.definitionLength) + "\n";
        return all;
    }

    ScratchDir dir_;
    SearchContext context;
};

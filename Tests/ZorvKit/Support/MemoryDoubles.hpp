#pragma once

#include "ZorvPlatform/KernelMemory.hpp"
#include "ZorvPlatform/Volumes.hpp"

#include <map>
#include <set>
#include <vector>

namespace zorv::testing {

// Kernel figures the test sets.
class FixedKernelMemory final : public platform::KernelMemory {
public:
    explicit FixedKernelMemory(platform::KernelMemoryFigures figures) : figures(std::move(figures)) {}
    platform::KernelMemoryFigures read() override { return figures; }
    // The physical memory from the caller's reading, the rest as set.
    platform::KernelMemoryFigures read(const platform::host::MemoryFigures& memory) override {
        given.push_back(memory);
        auto read = figures;
        read.physicalTotal = memory.totalBytes;
        read.physicalUsed = memory.usedBytes.value_or(0);
        return read;
    }

    platform::KernelMemoryFigures figures;
    std::vector<platform::host::MemoryFigures> given; // the readings handed to read(memory)
};

// Mounted volumes the test lists, and how often they were asked about.
class FakeVolumes final : public platform::Volumes {
public:
    void mount(const std::filesystem::path& path, std::optional<platform::VolumeCapacity> capacity) {
        mounted[path] = capacity;
    }
    bool isMountPoint(const std::filesystem::path& path) override {
        ++questions;
        return mounted.contains(path);
    }
    std::optional<platform::VolumeCapacity> capacity(const std::filesystem::path& path) override {
        ++questions;
        auto found = mounted.find(path);
        return found == mounted.end() ? std::nullopt : found->second;
    }

    std::map<std::filesystem::path, std::optional<platform::VolumeCapacity>> mounted;
    int questions = 0;
};

} // namespace zorv::testing

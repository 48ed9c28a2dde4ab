#pragma once
// Makes the disk refuse every byte of a file past a small size while it lives, as a full disk
// would, so tests can show what a write cut short leaves behind.
//
// Example:
//     const FileSizeLimit limit(1024);
//     ASSERT_TRUE(limit.isSet());
//     EXPECT_TRUE(saveFails());

#include <csignal>
#include <sys/resource.h>

class FileSizeLimit final
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    /// Whether the limit took effect; a test asserts it before relying on it.
    bool isSet() const { return m_set; }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
    bool m_set = false;
};

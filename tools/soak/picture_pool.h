#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace soak {

// A folder of pictures that changes under the show: each entry is rewritten at random as a
// picture of another size and format, a broken or truncated file, a file claiming huge
// dimensions, or is deleted, or turned into a pipe, a folder or a link to a device.
class PicturePool {
public:
    PicturePool(std::string folder, int entries, std::mt19937& random);

    // The list the show is given: one name per entry, whatever the entry holds at the moment.
    const std::vector<std::string>& Entries() const { return m_entries; }
    // One picture that always decodes, for measuring in a known state.
    const std::string& Reference() const { return m_reference; }
    // The largest pictures the pool ever holds, for priming the buffers that keep their
    // largest size.
    std::vector<std::string> Largest() const { return {m_largest, m_largeJpeg}; }

    // Changes one entry at random.
    void MutateOne();
    // Removes every entry, as when the folder is emptied or unmounted.
    void EmptyAll();
    // Gives every entry a good picture again.
    void RefillAll();

    // How many entries were changed, by kind, for the report.
    struct Counts {
        int pictures = 0, broken = 0, truncated = 0, huge = 0, removed = 0, pipes = 0, folders = 0,
            links = 0;
    };
    const Counts& Changes() const { return m_counts; }

private:
    void writeGoodPicture(const std::string& path);
    void clear(const std::string& path);

    std::string m_folder;
    std::mt19937& m_random;
    std::vector<std::string> m_entries;
    std::string m_reference;
    std::string m_largeJpeg;
    std::string m_largest;  // a picture of the largest size written  // one real large picture,
                            // copied in now and then
    Counts m_counts;
};

}  // namespace soak

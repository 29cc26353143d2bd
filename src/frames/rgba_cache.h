#pragma once

#include "frames/frame_image.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace vantelle {

// The RGBA pictures made from one source's compactly held frames, kept while they fit in a byte
// budget and dropped least recently used first; the few most recent stay whatever their size. A
// picture nobody reads any more leaves its buffer for the next picture of its size, since fresh
// memory is slow to fault in. Whoever holds the source makes one (RgbaCache::make) and hands it
// to the frames; they keep it alive. Safe to use from several threads at once.
class RgbaCache : public std::enable_shared_from_this<RgbaCache> {
public:
    static std::shared_ptr<RgbaCache> make() { return std::shared_ptr<RgbaCache>(new RgbaCache); }
    RgbaCache(const RgbaCache&) = delete;
    RgbaCache& operator=(const RgbaCache&) = delete;

    // A key no other frame image of this cache has had.
    std::uint64_t new_key() { return ++last_key_; }

    // The RGBA picture of `held` (of `size`) filed under `key`, made when not at hand and then
    // kept for the next read when `keep`.
    RgbaPixels get(std::uint64_t key, Size size, const HeldPicture& held, bool keep);

    // The frame image behind `key` is gone: its picture can go and its buffer be reused.
    void forget(std::uint64_t key);

    // Bytes the kept pictures may take (64 MiB unless set); setting 0 goes back to that.
    void set_budget(std::size_t bytes);
    std::size_t budget();
    // Bytes of the kept pictures and of buffers waiting for reuse.
    std::size_t bytes_held();

    // Frees the buffers waiting for reuse, for when a source is dropped.
    void release_spare_buffers();

    // Hands a picture nobody reads any more back for reuse (see Recycler in the source file).
    void take_back(std::unique_ptr<Image> image);

private:
    RgbaCache();

    struct Entry {
        std::uint64_t key;
        std::shared_ptr<Image> image;
    };

    RgbaPixels find(std::uint64_t key);
    std::shared_ptr<Image> take_spare(Size size);
    void drop(std::list<Entry>::iterator entry, std::vector<std::shared_ptr<Image>>& released);
    void shrink(std::vector<std::shared_ptr<Image>>& released);

    std::atomic<std::uint64_t> last_key_{0};
    std::mutex mutex_;
    std::list<Entry> order_; // most recently used first
    std::unordered_map<std::uint64_t, std::list<Entry>::iterator> index_;
    std::vector<std::unique_ptr<Image>> spare_;
    std::size_t kept_bytes_ = 0;
    std::size_t budget_;
};

} // namespace vantelle

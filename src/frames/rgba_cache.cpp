#include "frames/rgba_cache.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vantelle::rgba_cache {
namespace {

constexpr std::size_t DEFAULT_BUDGET = std::size_t(64) << 20;
// Kept whatever their size, so a reference from FrameImage::rgba() outlives a few more reads.
constexpr std::size_t KEPT_ANYWAY = 4;
// Buffers waiting for reuse: as many as the threads that convert side by side, and a few more.
constexpr std::size_t MOST_SPARE = 6;

struct Entry {
    std::uint64_t key;
    std::shared_ptr<Image> image;
};

class Cache;
Cache& cache();

// Hands a picture nobody reads any more back to the cache for reuse.
struct Recycler {
    void operator()(Image* image) const;
};

class Cache {
public:
    RgbaPixels get(std::uint64_t key, Size size, const HeldPicture& held, bool keep)
    {
        std::vector<std::shared_ptr<Image>> released; // let go of after the lock
        std::shared_ptr<Image> buffer;
        {
            std::lock_guard lock(mutex_);
            if (RgbaPixels found = find(key))
                return found;
            buffer = take_spare(size);
        }
        if (!buffer)
            buffer = std::shared_ptr<Image>(new Image(size.width, size.height), Recycler{});
        // Made outside the lock: several threads convert different frames at once.
        held.write_rgba(*buffer);
        if (!keep)
            return buffer;
        std::lock_guard lock(mutex_);
        if (RgbaPixels found = find(key)) { // another thread made it meanwhile
            released.push_back(std::move(buffer));
            return found;
        }
        order_.push_front(Entry{key, buffer});
        index_[key] = order_.begin();
        kept_bytes_ += buffer->byte_size();
        shrink(released);
        return buffer;
    }

    void take_back(std::unique_ptr<Image> image)
    {
        std::lock_guard lock(mutex_);
        if (spare_.size() == MOST_SPARE)
            spare_.erase(spare_.begin());
        spare_.push_back(std::move(image));
    }

    void forget(std::uint64_t key)
    {
        std::vector<std::shared_ptr<Image>> released;
        std::lock_guard lock(mutex_);
        const auto found = index_.find(key);
        if (found != index_.end())
            drop(found->second, released);
    }

    void set_budget(std::size_t bytes)
    {
        std::vector<std::shared_ptr<Image>> released;
        std::lock_guard lock(mutex_);
        budget_ = bytes != 0 ? bytes : DEFAULT_BUDGET;
        shrink(released);
    }

    std::size_t budget()
    {
        std::lock_guard lock(mutex_);
        return budget_;
    }

    std::size_t bytes_held()
    {
        std::lock_guard lock(mutex_);
        std::size_t spare_bytes = 0;
        for (const auto& buffer : spare_)
            spare_bytes += buffer->byte_size();
        return kept_bytes_ + spare_bytes;
    }

    void release_spare_buffers()
    {
        std::vector<std::unique_ptr<Image>> freed;
        std::lock_guard lock(mutex_);
        spare_.swap(freed);
    }

private:
    RgbaPixels find(std::uint64_t key)
    {
        const auto found = index_.find(key);
        if (found == index_.end())
            return nullptr;
        order_.splice(order_.begin(), order_, found->second);
        return found->second->image;
    }

    std::shared_ptr<Image> take_spare(Size size)
    {
        for (auto it = spare_.begin(); it != spare_.end(); ++it)
            if ((*it)->size() == size) {
                std::shared_ptr<Image> buffer(it->release(), Recycler{});
                spare_.erase(it);
                return buffer;
            }
        return nullptr;
    }

    // The entry's picture goes to `released`, which the caller lets go of after the lock: the
    // last reference to it hands the buffer back through take_back.
    void drop(std::list<Entry>::iterator entry, std::vector<std::shared_ptr<Image>>& released)
    {
        kept_bytes_ -= entry->image->byte_size();
        index_.erase(entry->key);
        released.push_back(std::move(entry->image));
        order_.erase(entry);
    }

    void shrink(std::vector<std::shared_ptr<Image>>& released)
    {
        while (kept_bytes_ > budget_ && order_.size() > KEPT_ANYWAY)
            drop(std::prev(order_.end()), released);
    }

    std::mutex mutex_;
    std::list<Entry> order_; // most recently used first
    std::unordered_map<std::uint64_t, std::list<Entry>::iterator> index_;
    std::vector<std::unique_ptr<Image>> spare_;
    std::size_t kept_bytes_ = 0;
    std::size_t budget_ = DEFAULT_BUDGET;
};

void Recycler::operator()(Image* image) const { cache().take_back(std::unique_ptr<Image>(image)); }

// Never destroyed: frame images held in static objects may forget their keys at exit, and
// pictures still read then come back to it.
Cache& cache()
{
    static Cache* const shared = new Cache;
    return *shared;
}

std::atomic<std::uint64_t> last_key{0};

} // namespace

std::uint64_t new_key() { return ++last_key; }

RgbaPixels get(std::uint64_t key, Size size, const HeldPicture& held, bool keep)
{
    return cache().get(key, size, held, keep);
}

void forget(std::uint64_t key) { cache().forget(key); }
void set_budget(std::size_t bytes) { cache().set_budget(bytes); }
std::size_t budget() { return cache().budget(); }
std::size_t bytes_held() { return cache().bytes_held(); }
void release_spare_buffers() { cache().release_spare_buffers(); }

} // namespace vantelle::rgba_cache

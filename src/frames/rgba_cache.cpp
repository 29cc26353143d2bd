#include "frames/rgba_cache.h"

#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace vantelle {
namespace {

constexpr std::size_t DEFAULT_BUDGET = std::size_t(64) << 20;
// Kept whatever their size, so that a picture just read outlives a few more reads.
constexpr std::size_t KEPT_ANYWAY = 4;
// Buffers waiting for reuse: as many as the threads that convert side by side, and a few more.
constexpr std::size_t MOST_SPARE = 6;

// Hands a picture nobody reads any more back to its cache for reuse, or frees it once the cache
// is gone.
struct Recycler {
    std::weak_ptr<RgbaCache> cache;
    void operator()(Image* image) const
    {
        std::unique_ptr<Image> owned(image);
        if (const std::shared_ptr<RgbaCache> alive = cache.lock())
            alive->take_back(std::move(owned));
    }
};

} // namespace

RgbaCache::RgbaCache() : budget_(DEFAULT_BUDGET) {}

RgbaPixels RgbaCache::get(std::uint64_t key, Size size, const HeldPicture& held, bool keep)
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
        buffer =
            std::shared_ptr<Image>(new Image(size.width, size.height), Recycler{weak_from_this()});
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

void RgbaCache::take_back(std::unique_ptr<Image> image)
{
    std::lock_guard lock(mutex_);
    if (spare_.size() == MOST_SPARE)
        spare_.erase(spare_.begin());
    spare_.push_back(std::move(image));
}

void RgbaCache::forget(std::uint64_t key)
{
    std::vector<std::shared_ptr<Image>> released;
    std::lock_guard lock(mutex_);
    const auto found = index_.find(key);
    if (found != index_.end())
        drop(found->second, released);
}

void RgbaCache::set_budget(std::size_t bytes)
{
    std::vector<std::shared_ptr<Image>> released;
    std::lock_guard lock(mutex_);
    budget_ = bytes != 0 ? bytes : DEFAULT_BUDGET;
    shrink(released);
}

std::size_t RgbaCache::budget()
{
    std::lock_guard lock(mutex_);
    return budget_;
}

std::size_t RgbaCache::bytes_held()
{
    std::lock_guard lock(mutex_);
    std::size_t spare_bytes = 0;
    for (const auto& buffer : spare_)
        spare_bytes += buffer->byte_size();
    return kept_bytes_ + spare_bytes;
}

void RgbaCache::release_spare_buffers()
{
    std::vector<std::unique_ptr<Image>> freed;
    std::lock_guard lock(mutex_);
    spare_.swap(freed);
}

RgbaPixels RgbaCache::find(std::uint64_t key)
{
    const auto found = index_.find(key);
    if (found == index_.end())
        return nullptr;
    order_.splice(order_.begin(), order_, found->second);
    return found->second->image;
}

std::shared_ptr<Image> RgbaCache::take_spare(Size size)
{
    for (auto it = spare_.begin(); it != spare_.end(); ++it)
        if ((*it)->size() == size) {
            std::shared_ptr<Image> buffer(it->release(), Recycler{weak_from_this()});
            spare_.erase(it);
            return buffer;
        }
    return nullptr;
}

// The entry's picture goes to `released`, which the caller lets go of after the lock: the last
// reference to it hands the buffer back through take_back.
void RgbaCache::drop(std::list<Entry>::iterator entry,
                     std::vector<std::shared_ptr<Image>>& released)
{
    kept_bytes_ -= entry->image->byte_size();
    index_.erase(entry->key);
    released.push_back(std::move(entry->image));
    order_.erase(entry);
}

void RgbaCache::shrink(std::vector<std::shared_ptr<Image>>& released)
{
    while (kept_bytes_ > budget_ && order_.size() > KEPT_ANYWAY)
        drop(std::prev(order_.end()), released);
}

} // namespace vantelle

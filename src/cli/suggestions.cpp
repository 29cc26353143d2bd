#include "cli/suggestions.h"

#include <algorithm>
#include <cctype>

namespace vantelle {
namespace {

char folded(char c)
{
    if (c == '-' || c == '_' || c == ' ')
        return ' ';
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string fold(std::string_view text)
{
    std::string out(text.size(), ' ');
    std::transform(text.begin(), text.end(), out.begin(), folded);
    return out;
}

std::string fold_name(std::string_view name)
{
    while (name.starts_with('-'))
        name.remove_prefix(1);
    return fold(name);
}

// Edits (insert, delete, replace, swap two neighbours) that turn a into b: a swap is one typo,
// not two, because swapped letters are the commonest slip on a keyboard.
std::size_t edit_distance(const std::string& a, const std::string& b)
{
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

} // namespace

std::optional<std::string> match_choice(std::string_view typed,
                                        const std::vector<std::string>& choices)
{
    const std::string key = fold(typed);
    std::optional<std::string> found;
    for (const std::string& choice : choices) {
        if (fold(choice) != key)
            continue;
        if (found)
            return std::nullopt;
        found = choice;
    }
    return found;
}

std::optional<std::string> nearest_name(std::string_view typed,
                                        const std::vector<std::string>& known)
{
    const std::string key = fold_name(typed);
    // Up to a third of the letters may be wrong, at least one and at most three: a looser bound
    // pairs short names that merely share a letter or two ("--face" and "--fps"). A name of one
    // or two letters must be typed right but for its letter case and dashes.
    const std::size_t allowed = key.size() < 3 ? 0 : std::clamp<std::size_t>(key.size() / 3, 1, 3);
    std::optional<std::string> best;
    std::size_t best_distance = allowed + 1;
    for (const std::string& name : known) {
        const std::string candidate = fold_name(name);
        std::size_t distance = edit_distance(key, candidate);
        // A name typed only in part ("--atlas", "conv") means the one it begins, when the part
        // is long enough to say something.
        if (key.size() >= 3 && candidate.size() > key.size() && candidate.starts_with(key))
            distance = std::min<std::size_t>(distance, 1);
        if (distance < best_distance) {
            best = name;
            best_distance = distance;
        }
    }
    return best;
}

} // namespace vantelle

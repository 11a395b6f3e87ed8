#include "catalog/json_flatten.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

namespace {

// A member as its siblings' paths see it: its name, then what every path
// under it continues with: nothing for a scalar, '[' for an array, '.' for
// an object unless the name is empty or already ends in a dot.
struct Tail {
    std::string_view name;
    char suffix;

    size_t Size() const { return name.size() + (suffix ? 1 : 0); }
    unsigned char At(size_t i) const { return static_cast<unsigned char>(i < name.size() ? name[i] : suffix); }
};

// The names compared as far as both go, then what remains of the two tails
// (a byte or two), then their sizes.
bool TailLess(const Tail& a, const Tail& b) {
    const size_t names = std::min(a.name.size(), b.name.size());
    const int order = a.name.substr(0, names).compare(b.name.substr(0, names));
    if (order != 0) return order < 0;
    for (size_t i = names; i < std::min(a.Size(), b.Size()); ++i) {
        if (a.At(i) != b.At(i)) return a.At(i) < b.At(i);
    }
    if (a.Size() != b.Size()) return a.Size() < b.Size();
    return a.name < b.name;
}

bool TailStartsWith(const Tail& whole, const Tail& start) {
    if (start.Size() > whole.Size()) return false;
    const size_t names = std::min(start.name.size(), whole.name.size());
    if (start.name.substr(0, names) != whole.name.substr(0, names)) return false;
    for (size_t i = names; i < start.Size(); ++i) {
        if (start.At(i) != whole.At(i)) return false;
    }
    return true;
}

// Index paths compare as texts, and ']' sorts after every digit: "[10]" and
// "[100]" come before "[1]". So 0, then each number after all the numbers
// that extend its digits.
template <typename Visit>
void VisitIndicesExtending(uint64_t number, uint64_t count, Visit& visit) {
    for (uint64_t longer = number * 10; longer < number * 10 + 10 && longer < count; ++longer)
        VisitIndicesExtending(longer, count, visit);
    visit(static_cast<uint32_t>(number));
}

template <typename Visit>
void ForEachIndexInPathOrder(uint64_t count, Visit visit) {
    if (count == 0) return;
    visit(0u);
    for (uint64_t first = 1; first < 10 && first < count; ++first) VisitIndicesExtending(first, count, visit);
}

class Flattener {
public:
    Flattener(const JsonDocument& document, const JsonPathVisitor& visit) : doc_(document), visit_(visit) {}

    void Run() {
        if (doc_.nodes.empty()) return;
        path_ = ".";
        Walk(0);
    }

private:
    struct Collected {
        size_t path;
        size_t pathSize;
        uint32_t node;
    };

    const JsonNode& Node(uint32_t index) const { return doc_.nodes[index]; }
    std::string_view Name(uint32_t index) const { return doc_.Name(doc_.nodes[index]); }
    Tail TailOf(uint32_t index) const;

    void PushChildren(uint32_t node);
    size_t PushMembersByName(uint32_t node);
    bool OrderMembersByPath(size_t base);
    void AppendIndex(uint32_t index);
    void OpenMembers() {
        if (path_.back() != '.') path_ += '.';
    }

    void Walk(uint32_t node);
    void WalkArray(uint32_t node);
    void WalkObject(uint32_t node);
    void WalkCollected(uint32_t node);
    void Collect(uint32_t node);

    const JsonDocument& doc_;
    const JsonPathVisitor& visit_;
    std::string path_;
    // Children of the containers along the walk, each container's above its parent's.
    std::vector<uint32_t> scratch_;
    std::vector<Collected> collected_;
    std::string collectedPaths_;
};

Tail Flattener::TailOf(uint32_t index) const {
    const JsonNode& node = Node(index);
    const std::string_view name = doc_.Name(node);
    switch (node.Kind()) {
    case JsonKind::kArray:
        return {name, '['};
    case JsonKind::kObject:
        return {name, name.empty() || name.back() == '.' ? '\0' : '.'};
    default:
        return {name, '\0'};
    }
}

void Flattener::PushChildren(uint32_t node) {
    const uint32_t count = Node(node).valueSize;
    // Grown by doubling at least: siblings' children one more each would
    // otherwise copy the whole stack every time.
    if (scratch_.capacity() < scratch_.size() + count)
        scratch_.reserve(std::max<size_t>(scratch_.size() + count, 2 * scratch_.capacity()));
    uint32_t child = node + 1;
    for (uint32_t i = 0; i < count; ++i) {
        scratch_.push_back(child);
        child = Node(child).End(child);
    }
}

// The members that count, in byte order of their names: of a repeated name
// the last in the document.
size_t Flattener::PushMembersByName(uint32_t node) {
    const size_t base = scratch_.size();
    PushChildren(node);
    std::sort(scratch_.begin() + static_cast<ptrdiff_t>(base), scratch_.end(), [this](uint32_t a, uint32_t b) {
        const int order = Name(a).compare(Name(b));
        return order != 0 ? order < 0 : a < b;
    });
    size_t kept = base;
    for (size_t i = base; i < scratch_.size(); ++i) {
        if (i + 1 < scratch_.size() && Name(scratch_[i]) == Name(scratch_[i + 1])) continue;
        scratch_[kept++] = scratch_[i];
    }
    scratch_.resize(kept);
    return base;
}

// Puts the members from base on in the order of their paths. false when that
// order cannot be told member by member: a container's paths continue where
// a sibling's name goes on (say "a" holding "b" beside a member "a.b"), so
// paths of the two interleave or coincide.
bool Flattener::OrderMembersByPath(size_t base) {
    auto isEmpty = [this](uint32_t m) { return Node(m).Kind() != JsonKind::kScalar && Node(m).valueSize == 0; };
    scratch_.erase(std::remove_if(scratch_.begin() + static_cast<ptrdiff_t>(base), scratch_.end(), isEmpty),
                   scratch_.end());
    bool byName = true;
    for (size_t i = base; i + 1 < scratch_.size() && byName; ++i) {
        const Tail shorter = TailOf(scratch_[i]);
        byName = shorter.suffix == '\0' || Name(scratch_[i + 1]).substr(0, shorter.name.size()) != shorter.name;
    }
    if (!byName) {
        std::sort(scratch_.begin() + static_cast<ptrdiff_t>(base), scratch_.end(),
                  [this](uint32_t a, uint32_t b) { return TailLess(TailOf(a), TailOf(b)); });
    }
    for (size_t i = base; i + 1 < scratch_.size(); ++i) {
        const Tail first = TailOf(scratch_[i]);
        const Tail next = TailOf(scratch_[i + 1]);
        const bool container = Node(scratch_[i]).Kind() != JsonKind::kScalar;
        if (TailStartsWith(next, first) && (container || first.Size() == next.Size())) return false;
    }
    return true;
}

void Flattener::AppendIndex(uint32_t index) {
    char digits[16];
    char* end = std::to_chars(digits, digits + sizeof digits, index).ptr;
    path_ += '[';
    path_.append(digits, end);
    path_ += ']';
}

void Flattener::Walk(uint32_t node) {
    switch (Node(node).Kind()) {
    case JsonKind::kArray:
        WalkArray(node);
        break;
    case JsonKind::kObject:
        WalkObject(node);
        break;
    default:
        visit_(path_, doc_.Value(Node(node)));
        break;
    }
}

void Flattener::WalkArray(uint32_t node) {
    const size_t base = scratch_.size();
    const size_t pathBase = path_.size();
    PushChildren(node);
    ForEachIndexInPathOrder(scratch_.size() - base, [&](uint32_t index) {
        AppendIndex(index);
        Walk(scratch_[base + index]);
        path_.resize(pathBase);
    });
    scratch_.resize(base);
}

void Flattener::WalkObject(uint32_t node) {
    const size_t base = PushMembersByName(node);
    if (!OrderMembersByPath(base)) {
        scratch_.resize(base);
        WalkCollected(node);
        return;
    }
    const size_t pathBase = path_.size();
    OpenMembers();
    const size_t membersBase = path_.size();
    for (size_t i = base; i < scratch_.size(); ++i) {
        path_.append(Name(scratch_[i]));
        Walk(scratch_[i]);
        path_.resize(membersBase);
    }
    path_.resize(pathBase);
    scratch_.resize(base);
}

// The tangled case: every path of the subtree taken in member order, sorted
// after, the first of equal paths kept. Collected paths stay within the
// bound the reading put on all paths of the document.
void Flattener::WalkCollected(uint32_t node) {
    collected_.clear();
    collectedPaths_.clear();
    Collect(node);
    auto pathOf = [this](const Collected& c) { return std::string_view(collectedPaths_).substr(c.path, c.pathSize); };
    std::stable_sort(collected_.begin(), collected_.end(),
                     [&](const Collected& a, const Collected& b) { return pathOf(a) < pathOf(b); });
    for (size_t i = 0; i < collected_.size(); ++i) {
        if (i > 0 && pathOf(collected_[i]) == pathOf(collected_[i - 1])) continue;
        visit_(pathOf(collected_[i]), doc_.Value(Node(collected_[i].node)));
    }
    collected_.clear();
    collectedPaths_.clear();
}

void Flattener::Collect(uint32_t node) {
    const JsonKind kind = Node(node).Kind();
    if (kind == JsonKind::kScalar) {
        collected_.push_back({collectedPaths_.size(), path_.size(), node});
        collectedPaths_ += path_;
        return;
    }
    const size_t pathBase = path_.size();
    size_t base = scratch_.size();
    if (kind == JsonKind::kArray) {
        PushChildren(node);
    } else {
        base = PushMembersByName(node);
        OpenMembers();
    }
    const size_t membersBase = path_.size();
    for (size_t i = base; i < scratch_.size(); ++i) {
        if (kind == JsonKind::kArray)
            AppendIndex(static_cast<uint32_t>(i - base));
        else
            path_.append(Name(scratch_[i]));
        Collect(scratch_[i]);
        path_.resize(membersBase);
    }
    path_.resize(pathBase);
    scratch_.resize(base);
}

}  // namespace

void FlattenJsonDocument(const JsonDocument& document, const JsonPathVisitor& visit) {
    Flattener(document, visit).Run();
}

#include "world/objlist.h"

#include <algorithm>
#include <utility>
#include <vector>

ObjList objList;

namespace {

using Node = ObjList::Node;
using Before = bool (*)(const C_obj&, const C_obj&);

// Merges two sorted chains (linked by `next`, ending in nullptr); on ties the left one wins.
Node* Merge(Node* left, Node* right, Before before) {
    Node head;
    Node* tail = &head;
    while (left && right) {
        if (before(*right->obj, *left->obj)) {
            tail->next = right;
            right = right->next;
        } else {
            tail->next = left;
            left = left->next;
        }
        tail = tail->next;
    }
    tail->next = left ? left : right;
    return head.next;
}

Node* MergeSort(Node* chain, Before before) {
    if (!chain || !chain->next) return chain;
    Node* slow = chain;
    Node* fast = chain->next;
    while (fast && fast->next) {
        slow = slow->next;
        fast = fast->next->next;
    }
    Node* right = slow->next;
    slow->next = nullptr;
    return Merge(MergeSort(chain, before), MergeSort(right, before), before);
}

bool UpdatesEarlier(const C_obj& a, const C_obj& b) { return a.updateOrder < b.updateOrder; }
bool DrawsEarlier(const C_obj& a, const C_obj& b) { return a.drawOrder > b.drawOrder; }

}  // namespace

ObjList::ObjList() { sentinel_.prev = sentinel_.next = &sentinel_; }

ObjList::~ObjList() { clear(); }

void ObjList::link(Node* node, Node* before) {
    node->next = before;
    node->prev = before->prev;
    before->prev->next = node;
    before->prev = node;
    ++count_;
}

void ObjList::pushFront(std::unique_ptr<C_obj> obj) {
    link(new Node{nullptr, nullptr, obj.release(), true}, sentinel_.next);
}

void ObjList::pushBack(std::unique_ptr<C_obj> obj) {
    link(new Node{nullptr, nullptr, obj.release(), true}, &sentinel_);
}

void ObjList::pushFrontScenery(C_obj& obj) {
    link(new Node{nullptr, nullptr, &obj, false}, sentinel_.next);
}

std::unique_ptr<C_obj> ObjList::release(Node* node) {
    node->prev->next = node->next;
    node->next->prev = node->prev;
    --count_;
    std::unique_ptr<C_obj> obj(node->owned ? node->obj : nullptr);
    delete node;
    return obj;
}

ObjList::Node* ObjList::erase(Node* node) {
    Node* next = node->next;
    release(node);  // the returned owner destroys the object
    return next;
}

void ObjList::clear() {
    while (sentinel_.next != &sentinel_) erase(sentinel_.next);
}

void ObjList::sort(Before before) {
    if (count_ < 2) return;
    sentinel_.prev->next = nullptr;
    Node* chain = MergeSort(sentinel_.next, before);
    Node* previous = &sentinel_;
    for (Node* node = chain; node; node = node->next) {
        node->prev = previous;
        previous->next = node;
        previous = node;
    }
    previous->next = &sentinel_;
    sentinel_.prev = previous;
}

void PushObject(std::unique_ptr<C_obj> obj) { objList.pushFront(std::move(obj)); }
void PushObjectBack(std::unique_ptr<C_obj> obj) { objList.pushBack(std::move(obj)); }

// The next node is taken only after the call, so objects appended at the back during the pass
// are visited in it, and objects put in front are not.
void UpdatePass() {
    objList.sort(UpdatesEarlier);
    for (Node* cursor = objList.firstNode(); cursor != objList.sentinel(); cursor = cursor->next) {
        if (cursor->obj->state < kStateRemovalRequested) cursor->obj->update();
    }
}

// The list is sorted by drawOrder, as the game keeps it; an object whose drawing depth differs
// for a moment is drawn at that depth without being moved in the list.
C_obj* FindObject(std::string_view name) {
    for (C_obj* o : objList) {
        if (o->name == name && o->state < kStateRemovalRequested) return o;
    }
    return nullptr;
}

namespace {

struct DrawnAmong {
    int depth = 0;
    std::function<void()> draw;
};
DrawnAmong drawnAmong;

}  // namespace

void SetDrawnAmongObjects(int depth, std::function<void()> draw) {
    drawnAmong = {depth, std::move(draw)};
}

void DrawPass() {
    objList.sort(DrawsEarlier);
    static std::vector<C_obj*> drawn;
    drawn.clear();
    for (C_obj* o : objList) {
        if (o->state < kStateRemovalRequested) drawn.push_back(o);
    }
    std::stable_sort(drawn.begin(), drawn.end(), [](const C_obj* a, const C_obj* b) {
        return a->drawDepth() > b->drawDepth();
    });
    bool among = !drawnAmong.draw;
    for (C_obj* o : drawn) {
        if (!among && o->drawDepth() < drawnAmong.depth) {
            drawnAmong.draw();
            among = true;
        }
        o->draw();
    }
    if (!among) drawnAmong.draw();
}

// An object asking to go is kept one more frame (state 3) so that others can still find it,
// then destroyed.
void RemovalPass() {
    Node* cursor = objList.firstNode();
    while (cursor != objList.sentinel()) {
        C_obj* obj = cursor->obj;
        if (obj->state == kStateBeingRemoved) {
            cursor = objList.erase(cursor);
            continue;
        }
        if (obj->state == kStateRemovalRequested) obj->state = kStateBeingRemoved;
        cursor = cursor->next;
    }
}

void ResetScene() {
    std::unique_ptr<C_obj> fadeOut;
    Node* cursor = objList.firstNode();
    while (cursor != objList.sentinel()) {
        const std::string& name = cursor->obj->name;
        Node* next = cursor->next;
        if (name == "feedout") {
            fadeOut = objList.release(cursor);  // a later fade-out replaces an earlier one
        } else if (name != "map" && name != "haikei") {
            objList.erase(cursor);
        }
        cursor = next;
    }
    objList.clear();  // the scenery is linked again by the next stage start
    if (fadeOut) objList.pushFront(std::move(fadeOut));
}

// The one list of live objects and the three frame passes over it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

#include "world/obj.h"

// A doubly linked list with a sentinel. It owns the heap objects given to it and destroys them
// only in the removal pass, the scene reset or when it is emptied; the static scenery objects
// are linked in without being owned.
class ObjList {
  public:
    struct Node {
        Node* prev = nullptr;
        Node* next = nullptr;
        C_obj* obj = nullptr;
        bool owned = false;
    };

    class Iterator {
      public:
        explicit Iterator(Node* node) : node_(node) {}
        C_obj* operator*() const { return node_->obj; }
        Iterator& operator++() {
            node_ = node_->next;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return node_ != other.node_; }

      private:
        Node* node_;
    };

    ObjList();
    ~ObjList();
    ObjList(const ObjList&) = delete;
    ObjList& operator=(const ObjList&) = delete;

    void pushFront(std::unique_ptr<C_obj> obj);
    void pushBack(std::unique_ptr<C_obj> obj);
    void pushFrontScenery(C_obj& obj);  // linked in, never destroyed by the list

    Node* firstNode() { return sentinel_.next; }
    Node* sentinel() { return &sentinel_; }
    Iterator begin() { return Iterator(sentinel_.next); }
    Iterator end() { return Iterator(&sentinel_); }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    // Stable sort: a goes before b only when before(a, b); equal keys keep their order.
    void sort(bool (*before)(const C_obj& a, const C_obj& b));
    // Unlinks the node, destroys its object if owned, and returns the node that followed it.
    Node* erase(Node* node);
    // Unlinks the node and hands its object back (nullptr ownership for scenery).
    std::unique_ptr<C_obj> release(Node* node);
    void clear();

  private:
    void link(Node* node, Node* before);

    Node sentinel_;
    std::size_t count_ = 0;
};

extern ObjList objList;

// New objects go in at the front; the spawner's things go in at the back, so they are updated
// in the same pass that made them.
void PushObject(std::unique_ptr<C_obj> obj);
void PushObjectBack(std::unique_ptr<C_obj> obj);

// The first live object of that name, or nothing.
C_obj* FindObject(std::string_view name);

// Something drawn among the objects without being one: in the draw pass, before the first
// object in front of `depth`; it has no place in the list and no state. One at a time; an empty
// function draws nothing.
void SetDrawnAmongObjects(int depth, std::function<void()> draw);

void UpdatePass();
void DrawPass();
void RemovalPass();
// Destroys every object except the scenery and the last fade-out, which is put back alone.
void ResetScene();

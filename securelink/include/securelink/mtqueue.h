// Owning collections shared by threads: one guarded by a critical section, and a queue that also
// signals an event when something is put into it.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>

#include <baselib/threads.h>
#include <baselib/types.h>

template <class T>
class TCMTCollection : public TCCollection<T> {
  public:
    explicit TCMTCollection(std::size_t capacity = 0, std::size_t growth = 16)
        : TCCollection<T>(capacity, growth) {}

    virtual T* insert(std::unique_ptr<T> item) {
        std::lock_guard lock(section_);
        return this->add(std::move(item));
    }
    virtual T* insertFirst(std::unique_ptr<T> item) {
        std::lock_guard lock(section_);
        T* added = this->add(std::move(item));
        // The collection appends only: the others move behind the new item.
        for (std::size_t others = this->count() - 1; others > 0; --others) {
            this->add(this->take(0));
        }
        return added;
    }
    // Null when empty.
    virtual std::unique_ptr<T> takeFirst() {
        std::lock_guard lock(section_);
        return this->take(0);
    }
    TCCriticalSection& section() { return section_; }

  private:
    TCCriticalSection section_;
};

template <class T>
class TCMTQieueTmpl : public TCMTCollection<T> {
  public:
    explicit TCMTQieueTmpl(std::size_t capacity = 0, std::size_t growth = 16)
        : TCMTCollection<T>(capacity, growth) {}

    T* insert(std::unique_ptr<T> item) override {
        T* added = TCMTCollection<T>::insert(std::move(item));
        signal();
        return added;
    }
    T* insertFirst(std::unique_ptr<T> item) override {
        T* added = TCMTCollection<T>::insertFirst(std::move(item));
        signal();
        return added;
    }
    std::unique_ptr<T> takeFirst() override {
        std::lock_guard lock(this->section());
        std::unique_ptr<T> item = TCMTCollection<T>::takeFirst();
        if (!item) {
            event_.reset();
        }
        return item;
    }

    TCEvent& event() { return event_; }
    void setSignalling(bool on) { signalling_ = on; }

  private:
    void signal() {
        if (signalling_) {
            event_.set();
        }
    }

    TCEvent event_{false, false};
    bool signalling_ = true;
};

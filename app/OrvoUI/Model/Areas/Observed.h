#pragma once
// One observable field of the application model. Reading is free; assigning
// an equal value stores it without a word, a different one announces the
// field's topic once, and an edit in place always announces, since nothing
// was compared. A field whose type has no equality announces every
// assignment (`Announce::always`). A change hook, which only the owner
// installs, runs after every assignment and edit with the old value, whether
// or not anything was announced; a hook that calls out compares first.
//
// Only the owner writes: `set`, `modify` and `update` are private, so a
// change from outside goes through one of the owner's operations. Tests and
// the snapshot scenes, which lay out a state rather than reach it, write
// through `Staging`.
//
// Main thread only: every member checks it through the owner.

#include <concepts>
#include <functional>
#include <utility>

namespace OrvoUI::Model {

enum class Announce { onChange, always };

// The one writer besides a field's owner: what tests and the snapshot scenes
// use to put a field straight into the state they need.
struct Staging;

template <class Owner, class T, Announce rule = Announce::onChange>
class Observed {
    static_assert(rule == Announce::always || std::equality_comparable<T>,
                  "a field without equality announces every assignment");

  public:
    using Topic = typename Owner::Topic;
    using Hook = std::function<void(const T& old)>;

    Observed(Owner& owner, Topic topic, T initial = T{})
        : owner_(owner), topic_(topic), value_(std::move(initial)) {}

    Observed(const Observed&) = delete;
    Observed& operator=(const Observed&) = delete;

    const T& get() const {
        owner_.assertMainThread("AppModel property read");
        return value_;
    }

    Topic topic() const { return topic_; }

  private:
    friend Owner;
    friend struct Staging;

    template <class U = T>
    void set(U&& value) {
        owner_.assertMainThread("AppModel property write");
        if (!hook_) {
            assign(std::forward<U>(value));
            return;
        }
        T old = value_;
        assign(std::forward<U>(value));
        hook_(old);
    }

    // `edit` changes the value in place (appends, inserts, one field).
    template <class Edit>
    void modify(Edit&& edit) {
        owner_.assertMainThread("AppModel property edit");
        if (!hook_) {
            std::forward<Edit>(edit)(value_);
            owner_.announce(topic_);
            return;
        }
        T old = value_;
        std::forward<Edit>(edit)(value_);
        owner_.announce(topic_);
        hook_(old);
    }

    // `edit` changes a copy, which is then set: under the onChange rule
    // only a real change is announced, where `modify` always announces.
    template <class Edit>
    void update(Edit&& edit) {
        T value = get();
        std::forward<Edit>(edit)(value);
        set(std::move(value));
    }

    void setHook(Hook hook) { hook_ = std::move(hook); }
    // Calls `callback` with the new value after each assignment or edit that
    // changes the value, when the slot is set. The slot is read at each
    // change, so one the root fills later is called too.
    template <class Callback>
    void tellChanges(const Callback& callback) {
        setHook([this, &callback](const T& old) {
            if (!(old == get()) && callback) callback(get());
        });
    }

    template <class U>
    void assign(U&& value) {
        if constexpr (rule == Announce::onChange) {
            if (value_ == value) {
                value_ = std::forward<U>(value);  // equal, but the caller's value is kept
                return;
            }
        }
        value_ = std::forward<U>(value);
        owner_.announce(topic_);
    }

    Owner& owner_;
    Topic topic_;
    T value_;
    Hook hook_;
};

struct Staging {
    template <class Owner, class T, Announce rule, class U = T>
    static void set(Observed<Owner, T, rule>& field, U&& value) {
        field.set(std::forward<U>(value));
    }
    template <class Owner, class T, Announce rule, class Edit>
    static void modify(Observed<Owner, T, rule>& field, Edit&& edit) {
        field.modify(std::forward<Edit>(edit));
    }
    template <class Owner, class T, Announce rule, class Edit>
    static void update(Observed<Owner, T, rule>& field, Edit&& edit) {
        field.update(std::forward<Edit>(edit));
    }
};

}  // namespace OrvoUI::Model

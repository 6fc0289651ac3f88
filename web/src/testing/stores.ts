// Stores start every test as they start the page: each store registers a reset to its
// first state, and the setup runs every reset after each test. Stores made with zustand's
// `create` register themselves (the setup hands the page a `create` that does); any other
// module state a test can change registers with `resetAfterEach`.
import type { StateCreator, StoreApi, UseBoundStore } from "zustand";

const resets = new Set<() => void>();

/** Runs `reset` after every test from now on. */
export function resetAfterEach<T>(reset: (() => void) | StoreApi<T>): void {
  // A store made by `create` is a function too (its hook): tell it by its store methods.
  if ("getInitialState" in reset) {
    const first = reset.getInitialState();
    resets.add(() => reset.setState(first, true));
  } else {
    resets.add(reset);
  }
}

const onceResets: (() => void)[] = [];

/** Runs `reset` once, after the current test. */
export function resetAfterThisTest(reset: () => void): void {
  onceResets.push(reset);
}

export function resetAllStores(): void {
  for (const reset of onceResets.splice(0)) reset();
  for (const reset of resets) reset();
}

type Create = <T>(initializer: StateCreator<T, [], []>) => UseBoundStore<StoreApi<T>>;

/**
 * zustand's `create`, in both of its forms (`create(init)` and `create<T>()(init)`), with
 * every store it makes registered for the reset.
 */
export function registeringCreate(create: Create) {
  const make = <T,>(initializer: StateCreator<T, [], []>) => {
    const store = create(initializer);
    resetAfterEach(store);
    return store;
  };
  return <T,>(initializer?: StateCreator<T, [], []>) => (initializer === undefined ? make : make(initializer));
}

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useUIStore } from "./uiStore";

const initial = useUIStore.getState();

beforeEach(() => {
  vi.useFakeTimers();
  useUIStore.setState(initial, true);
});

afterEach(() => {
  useUIStore.getState().dismissToast();
  vi.useRealTimers();
});

const message = () => useUIStore.getState().toast?.message ?? null;

describe("toasts", () => {
  it("replaces the shown toast at once and gives the new one its full time", () => {
    const { showToast } = useUIStore.getState();
    showToast("First");
    vi.advanceTimersByTime(2000);
    showToast("Second");
    expect(message()).toBe("Second");
    vi.advanceTimersByTime(2999);
    expect(message()).toBe("Second");
    vi.advanceTimersByTime(1);
    expect(message()).toBeNull();
  });

  it("does not let an earlier error toast's longer timer outlive a later success toast", () => {
    const { showError, showToast } = useUIStore.getState();
    showError("Could not update Liked Songs.");
    const first = useUIStore.getState().toast;
    vi.advanceTimersByTime(1000);
    showToast("Added to Liked Songs");
    expect(useUIStore.getState().toast).toEqual({ id: first!.id + 1, message: "Added to Liked Songs", variant: "success" });
    vi.advanceTimersByTime(3000);
    expect(message()).toBeNull();
  });

  it("keeps an error toast for 5000 ms", () => {
    useUIStore.getState().showError("Failed");
    vi.advanceTimersByTime(4999);
    expect(message()).toBe("Failed");
    vi.advanceTimersByTime(1);
    expect(message()).toBeNull();
  });

  it("dismisses at once, and the cancelled timer does not clear a later toast early", () => {
    const { showToast, dismissToast } = useUIStore.getState();
    showToast("One");
    vi.advanceTimersByTime(2500);
    dismissToast();
    expect(message()).toBeNull();
    showToast("Two");
    vi.advanceTimersByTime(2999);
    expect(message()).toBe("Two");
  });
});

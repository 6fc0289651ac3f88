// Whether the full-screen view stands in place over the whole window: the layout under it is
// then hidden, as nothing of it can be seen and each repaint there (a playing bar's frame, the
// player bar's progress) was a repaint of the view over it, in software.
import { create } from "zustand";

export const useFullScreenCover = create<{ inPlace: boolean }>(() => ({ inPlace: false }));

export function setFullScreenViewInPlace(inPlace: boolean): void {
  if (useFullScreenCover.getState().inPlace !== inPlace) useFullScreenCover.setState({ inPlace });
}

/** True while the full-screen view covers the window, its opening slide over. */
export const useFullScreenViewInPlace = () => useFullScreenCover((state) => state.inPlace);

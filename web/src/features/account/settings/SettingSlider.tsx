import { SliderRow, type SliderRowProps } from "@/features/player";

/** The page's one labelled slider (the sound panel's), spaced as a row of the settings. */
export function SettingSlider(props: SliderRowProps) {
  return (
    <div className="py-3">
      <SliderRow {...props} />
    </div>
  );
}

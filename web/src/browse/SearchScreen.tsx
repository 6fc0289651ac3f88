import { ScreenPlaceholder } from "@/app/ScreenPlaceholder";

export function SearchScreen() {
  return <ScreenPlaceholder name="SearchScreen" />;
}

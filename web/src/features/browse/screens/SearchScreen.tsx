import { ScreenPlaceholder } from "@/design";

export function SearchScreen() {
  return <ScreenPlaceholder name="SearchScreen" />;
}

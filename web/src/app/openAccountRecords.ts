// Imported before the application's modules: their stores read their records as they load, so
// the account switch asked for in the page load before is made first. The kept records alone are
// imported (not the api's index), so that nothing else is evaluated before the switch.
import { openAccountRecords } from "@/api/keptRecords";

try {
  openAccountRecords(window.localStorage);
} catch {
  // No storage: nothing of any account is kept.
}

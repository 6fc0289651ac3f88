import { countNoun } from "@/design";
import { CapsuleDailyChart, CapsuleComparison, PendingPanel } from "../components/capsule";
import { CapsuleSubScreen } from "../components/CapsuleRanked";

export function CapsuleTimeListenedScreen() {
  return (
    <CapsuleSubScreen title="Time listened" pending={(periodKey) => <PendingPanel period={periodKey} />}>
      {(payload) => (
        <>
          <h1 className="text-section md:text-[2.25rem] md:leading-tight font-extrabold text-textBright">You listened to music for {countNoun(payload.minutes, "minute")} this month.</h1>
          <CapsuleDailyChart dailyData={payload.dailyData} dailyAverage={payload.dailyAverage} minutes={payload.minutes} />
          <CapsuleComparison {...payload} />
        </>
      )}
    </CapsuleSubScreen>
  );
}

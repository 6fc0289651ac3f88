import { Suspense } from "react";
import { Routes } from "react-router";
import { AuthLayout } from "@/features/auth";
import { LoadingScreen } from "./layout/LoadingScreen";
import { RecoveryNotice } from "./recoveryNotice";
import { signedOutRouteElements } from "./routes";

export function SignedOutApp() {
  return (
    <Suspense fallback={<LoadingScreen />}>
      <AuthLayout>
        <Routes>{signedOutRouteElements}</Routes>
      </AuthLayout>
      <RecoveryNotice />
    </Suspense>
  );
}

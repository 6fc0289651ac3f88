import { Suspense } from "react";
import { Routes } from "react-router";
import { LoadingScreen } from "./LoadingScreen";
import { AuthLayout, signedOutRouteElements } from "./routeElements";

export function SignedOutApp() {
  return (
    <Suspense fallback={<LoadingScreen />}>
      <AuthLayout>
        <Routes>{signedOutRouteElements}</Routes>
      </AuthLayout>
    </Suspense>
  );
}

#!/usr/bin/env python3
# The equaliser's 4095 taps for a curve, as `trelvox-cli effect eq Points=…` designs them, one
# per line (unity 1.0) for `sox fir`: bench/effects.sh times both on the same taps.
# Usage: bench/eq_coefs.py "pos:level,pos:level,…" RATE > taps.txt
import math, sys
# points "pos:level,..." at rate → 4095 coefficients (unity 1.0), as the equaliser designs them
pts=[tuple(map(int,p.split(':'))) for p in sys.argv[1].split(',')]; rate=int(sys.argv[2])
g=320000.0/rate; H=[0]*2048; b=0
for (pp,pl),(qp,ql) in zip(pts,pts[1:]):
    L=min(int(g*qp),2048); f=b; sl=(ql-pl)/(L-f) if L>f else 0.0
    while b<L: H[b]=max(0,min(255,pl+int(sl*(b-f)))); b+=1
while b<2048: H[b]=pts[-1][1]; b+=1
c=[math.cos(m*math.pi/2048) for m in range(4096)]
h=[]
for k in range(2048):
    s=0.5*H[0]+0.5*H[2047]*(-1 if k&1 else 1)+sum(c[(k*j)&4095]*H[j] for j in range(1,2048))
    h.append((int(s)+4)>>3)
full=[h[abs(k)]/32768.0 for k in range(-2047,2048)]
print("\n".join("%.10g"%v for v in full))
